// A small runner over the real engine's C API (AviSynth+ with MVTools2, built from the bench's sources):
// it evaluates a script, tells the clip's size, rate and length, pulls frames and reads their planes.
// Test equipment only; the program never links it.
#pragma once
#include <cstdint>
#include <memory>
#include <string>

#include "tests/engine/synthetic_scene.h"

namespace zir::enginetest {

struct ClipInfo {
  int width = 0, height = 0;
  unsigned fpsNum = 0, fpsDen = 1;
  int frames = 0;
  bool yv12 = false;  // 8-bit planar 4:2:0, the decoder's usual output
};

// One plane of a frame; valid while the Frame that gave it lives.
struct PlaneView {
  const uint8_t* data = nullptr;
  int pitch = 0, width = 0, height = 0;
  uint8_t at(int x, int y) const { return data[static_cast<size_t>(y) * pitch + x]; }
};

enum class PlaneId { Y, U, V };

class Frame {
 public:
  Frame() = default;
  ~Frame();
  Frame(Frame&& other) noexcept;
  Frame& operator=(Frame&& other) noexcept;
  Frame(const Frame&) = delete;
  Frame& operator=(const Frame&) = delete;
  explicit operator bool() const { return frame_ != nullptr; }
  PlaneView Plane(PlaneId id) const;

 private:
  friend class Runner;
  void* frame_ = nullptr;  // AVS_VideoFrame*
};

class Runner {
 public:
  // A fresh script environment of the engine; `ok()` is false (with `error()`) when it cannot be made.
  Runner();
  ~Runner();
  Runner(const Runner&) = delete;
  Runner& operator=(const Runner&) = delete;

  bool ok() const { return env_ != nullptr; }
  const std::string& error() const { return error_; }

  // The engine's own LoadPlugin (MVTools2, say).
  bool LoadPlugin(const std::string& path);
  // Makes `ffdShow_source()` give the synthetic video of `scene`, as the decoder's filter gives its frames.
  bool ProvideSource(const SceneSpec& scene);
  // Evaluates a whole script; its last value must be a clip. False with the engine's message otherwise.
  bool Run(const std::string& script);

  ClipInfo Info() const;
  // Frame n of the clip; an empty Frame with `error()` set when the engine fails to make it.
  Frame GetFrame(int n);

 private:
  void* env_ = nullptr;   // AVS_ScriptEnvironment*
  void* clip_ = nullptr;  // AVS_Clip*
  std::unique_ptr<Scene> scene_;
  std::string error_;
};

// The folder holding libavisynth.so and libmvtools2.so, as the build configured it.
std::string EngineLibDir();
std::string MvToolsPath();

}  // namespace zir::enginetest
