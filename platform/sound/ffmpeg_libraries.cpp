#include "platform/sound/ffmpeg_libraries.h"

#include <dlfcn.h>

#include <cstdio>
#include <string>

namespace plat {
namespace {

// The file names carry the major versions of the headers we compiled
// against: a library of another major version has another interface.
enum Library { avutil, swresample, swscale, avcodec, avformat, kLibraries };
constexpr const char* kFiles[kLibraries] = {
    "libavutil.so." AV_STRINGIFY(LIBAVUTIL_VERSION_MAJOR),
    "libswresample.so." AV_STRINGIFY(LIBSWRESAMPLE_VERSION_MAJOR),
    "libswscale.so." AV_STRINGIFY(LIBSWSCALE_VERSION_MAJOR),
    "libavcodec.so." AV_STRINGIFY(LIBAVCODEC_VERSION_MAJOR),
    "libavformat.so." AV_STRINGIFY(LIBAVFORMAT_VERSION_MAJOR),
};

std::string LinkerError() {
  const char* error = dlerror();
  return error ? error : "unknown error";
}

// Fills `functions`; what could not be found, as the dynamic linker says it,
// or empty. Never closes a library: decoders may run until the program ends.
std::string Load(FFmpegFunctions& functions) {
  void* handles[kLibraries] = {};
  for (int library = 0; library < kLibraries; ++library) {
    handles[library] = dlopen(kFiles[library], RTLD_LAZY | RTLD_LOCAL);
    if (!handles[library]) return LinkerError();
  }
#define QUEN_FFMPEG_FIND(library, name)                                 \
  if (void* found = dlsym(handles[library], #name))                     \
    functions.name = reinterpret_cast<decltype(functions.name)>(found); \
  else                                                                  \
    return LinkerError();
  QUEN_FFMPEG_FUNCTIONS(QUEN_FFMPEG_FIND)
#undef QUEN_FFMPEG_FIND
  return {};
}

}  // namespace

const FFmpegFunctions* FFmpeg() {
  static const FFmpegFunctions* const loaded = [] {
    static FFmpegFunctions functions;
    const std::string missing = Load(functions);
    if (missing.empty()) return &functions;
    std::fprintf(stderr, "FFmpeg: %s: movies and music do not play\n", missing.c_str());
    return static_cast<FFmpegFunctions*>(nullptr);
  }();
  return loaded;
}

}  // namespace plat
