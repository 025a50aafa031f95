// Files built into urok-lab: the teacher's page and the browser edition's
// site, turned into arrays at build time (embed.cmake). Only these files are
// ever served; no path from a request reaches the file system.
#pragma once

#include <cstddef>
#include <span>
#include <string_view>

namespace urok::lab {

struct EmbeddedFile {
  std::string_view path;  // relative to its folder, with '/'
  std::string_view type;  // the Content-Type it is served with
  const unsigned char* data;
  std::size_t size;
};

std::span<const EmbeddedFile> TeacherFiles();
std::span<const EmbeddedFile> SiteFiles();

// The file at `path` among `files`, or nullptr.
const EmbeddedFile* FindFile(std::span<const EmbeddedFile> files, std::string_view path);

}  // namespace urok::lab
