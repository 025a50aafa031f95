// The program's own helper files (the window viewer, the audio plugin). They
// sit beside the programs in a build folder, and in PREFIX/libexec/urok and
// PREFIX/lib/urok once installed; both are found relative to the running
// program, so a moved or relocated installation still works.
#pragma once

#include <filesystem>
#include <initializer_list>
#include <string_view>

namespace urok {

// The folder of the running program's executable; empty if unknown.
std::filesystem::path ProgramDir();

// The first of ProgramDir()/candidate that exists. When none does, the first
// candidate's path, so that a message can name where it was looked for.
std::filesystem::path FindProgramFile(std::initializer_list<std::string_view> candidates);

}  // namespace urok
