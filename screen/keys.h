// Key codes delivered by the displays to the keyboard stream. Codes 0..255 are
// the real bytes (code page 866 characters and ASCII control codes); codes
// above 255 are keys and events that have no byte of their own.
#pragma once

namespace urok::key {

inline constexpr int kCtrlA = 0x01;
inline constexpr int kCtrlC = 0x03;
inline constexpr int kCtrlD = 0x04;
inline constexpr int kCtrlF = 0x06;
inline constexpr int kBackspace = 0x08;
inline constexpr int kEnter = 0x0D;
inline constexpr int kCtrlS = 0x13;
inline constexpr int kCtrlZ = 0x1A;
inline constexpr int kEsc = 0x1B;

inline constexpr int kExtended = 0x100;  // arrows, function keys, Home, ...: no byte
inline constexpr int kBreak = 0x101;     // Ctrl-Break: Ctrl-C typed, or SIGINT from outside

}  // namespace urok::key
