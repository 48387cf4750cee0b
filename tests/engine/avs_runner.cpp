#include "tests/engine/avs_runner.h"

#ifdef _WIN32
// The Windows engine of the bench is AviSynth+ built by MinGW for 32 bits: its C API is cdecl and exported
// undecorated, and the runner links avisynth.dll itself.
#define AVSC_WIN32_GCC32
#include <windows.h>
#endif
#include <avisynth_c.h>

#include <cstdlib>
#include <utility>

#ifndef _WIN32
// MVTools2 asks aligned_alloc for sizes that are not a multiple of the alignment. The C library takes
// them; AddressSanitizer, which the unit tests run under, stops the process. The test executable exports
// this one (see CMakeLists.txt), so the plug-in's calls come here and get a size rounded up.
extern "C" void* aligned_alloc(size_t alignment, size_t size) {
  void* p = nullptr;
  const size_t rounded = alignment ? (size + alignment - 1) / alignment * alignment : size;
  return posix_memalign(&p, alignment < sizeof(void*) ? sizeof(void*) : alignment, rounded) == 0 ? p : nullptr;
}
#endif

namespace zir::enginetest {

namespace {

AVS_ScriptEnvironment* Env(void* p) { return static_cast<AVS_ScriptEnvironment*>(p); }
AVS_Clip* ClipOf(void* p) { return static_cast<AVS_Clip*>(p); }

// The synthetic source's frames: painted on request, so any thread the engine uses may ask for any frame.
AVS_VideoFrame* AVSC_CC SourceFrame(AVS_FilterInfo* fi, int n) {
  const auto* scene = static_cast<const Scene*>(fi->user_data);
  AVS_VideoFrame* f = avs_new_video_frame_a(fi->env, &fi->vi, 64);
  if (!f) {
    fi->error = "ffdShow_source: no frame buffer";
    return nullptr;
  }
  scene->Paint(n, avs_get_write_ptr_p(f, AVS_PLANAR_Y), avs_get_pitch_p(f, AVS_PLANAR_Y),
               avs_get_write_ptr_p(f, AVS_PLANAR_U), avs_get_pitch_p(f, AVS_PLANAR_U),
               avs_get_write_ptr_p(f, AVS_PLANAR_V), avs_get_pitch_p(f, AVS_PLANAR_V));
  return f;
}

AVS_Value AVSC_CC MakeSource(AVS_ScriptEnvironment* env, AVS_Value, void* user) {
  const auto* scene = static_cast<const Scene*>(user);
  const SceneSpec& s = scene->shape();
  // A blank clip of the right shape is the child; the filter paints over its frames.
  AVS_Value args[6] = {avs_new_value_int(s.frames), avs_new_value_int(s.width), avs_new_value_int(s.height),
                       avs_new_value_string("YV12"), avs_new_value_int(static_cast<int>(s.fpsNum)),
                       avs_new_value_int(static_cast<int>(s.fpsDen))};
  const char* names[6] = {"length", "width", "height", "pixel_type", "fps", "fps_denominator"};
  AVS_Value blank = avs_invoke(env, "BlankClip", avs_new_value_array(args, 6), names);
  if (avs_is_error(blank)) return blank;
  AVS_FilterInfo* fi = nullptr;
  AVS_Clip* clip = avs_new_c_filter(env, &fi, blank, 1);
  avs_release_value(blank);
  fi->user_data = const_cast<Scene*>(scene);
  fi->get_frame = SourceFrame;
  AVS_Value result;
  avs_set_to_clip(&result, clip);
  avs_release_clip(clip);
  return result;
}

}  // namespace

Frame::~Frame() {
  if (frame_) avs_release_video_frame(static_cast<AVS_VideoFrame*>(frame_));
}

Frame::Frame(Frame&& other) noexcept : frame_(std::exchange(other.frame_, nullptr)) {}

Frame& Frame::operator=(Frame&& other) noexcept {
  if (this != &other) {
    if (frame_) avs_release_video_frame(static_cast<AVS_VideoFrame*>(frame_));
    frame_ = std::exchange(other.frame_, nullptr);
  }
  return *this;
}

PlaneView Frame::Plane(PlaneId id) const {
  const auto* f = static_cast<const AVS_VideoFrame*>(frame_);
  const int plane = id == PlaneId::Y ? AVS_PLANAR_Y : id == PlaneId::U ? AVS_PLANAR_U : AVS_PLANAR_V;
  PlaneView v;
  if (!f) return v;
  v.data = avs_get_read_ptr_p(f, plane);
  v.pitch = avs_get_pitch_p(f, plane);
  v.width = avs_get_row_size_p(f, plane);
  v.height = avs_get_height_p(f, plane);
  return v;
}

Runner::Runner() {
  AVS_ScriptEnvironment* env = avs_create_script_environment(AVISYNTH_INTERFACE_VERSION);
  if (!env) {
    error_ = "the engine made no script environment";
    return;
  }
  if (const char* e = avs_get_error(env)) {
    error_ = e;
    avs_delete_script_environment(env);
    return;
  }
  env_ = env;
}

Runner::~Runner() {
  if (clip_) avs_release_clip(ClipOf(clip_));
  if (env_) avs_delete_script_environment(Env(env_));
}

bool Runner::LoadPlugin(const std::string& path) {
  if (!env_) return false;
  AVS_Value arg = avs_new_value_string(path.c_str());
  AVS_Value r = avs_invoke(Env(env_), "LoadPlugin", avs_new_value_array(&arg, 1), nullptr);
  const bool ok = !avs_is_error(r);
  if (!ok) error_ = avs_as_error(r);
  avs_release_value(r);
  return ok;
}

bool Runner::ProvideSource(const SceneSpec& shape) {
  if (!env_) return false;
  scene_ = std::make_unique<Scene>(shape);
  if (avs_add_function(Env(env_), "ffdShow_source", "", MakeSource, scene_.get()) != 0) {
    error_ = "the engine refused the source function";
    return false;
  }
  return true;
}

bool Runner::Run(const std::string& script) {
  if (!env_) return false;
  if (clip_) {
    avs_release_clip(ClipOf(clip_));
    clip_ = nullptr;
  }
  AVS_Value arg = avs_new_value_string(script.c_str());
  AVS_Value r = avs_invoke(Env(env_), "Eval", avs_new_value_array(&arg, 1), nullptr);
  bool ok = false;
  if (avs_is_error(r)) {
    error_ = avs_as_error(r);
  } else if (!avs_is_clip(r)) {
    error_ = "the script's last value is not a clip";
  } else {
    clip_ = avs_take_clip(r, Env(env_));
    ok = true;
  }
  avs_release_value(r);
  return ok;
}

ClipInfo Runner::Info() const {
  ClipInfo info;
  if (!clip_) return info;
  const AVS_VideoInfo* vi = avs_get_video_info(ClipOf(clip_));
  info.width = vi->width;
  info.height = vi->height;
  info.fpsNum = vi->fps_numerator;
  info.fpsDen = vi->fps_denominator;
  info.frames = vi->num_frames;
  info.yv12 = avs_is_yv12(vi);
  return info;
}

Frame Runner::GetFrame(int n) {
  Frame out;
  if (!clip_) return out;
  AVS_VideoFrame* f = avs_get_frame(ClipOf(clip_), n);
  if (!f) {
    const char* e = avs_clip_get_error(ClipOf(clip_));
    error_ = e ? e : "the engine gave no frame " + std::to_string(n);
    return out;
  }
  out.frame_ = f;
  return out;
}

#ifdef _WIN32
// Beside avisynth.dll, in the test equipment: the plug-in in its autoload folder.
std::string EngineLibDir() {
  char path[MAX_PATH] = {};
  const DWORD n = GetModuleFileNameA(nullptr, path, MAX_PATH);
  std::string dir(path, n < MAX_PATH ? n : 0);
  return dir.substr(0, dir.find_last_of("\\/") + 1);
}
std::string MvToolsPath() { return EngineLibDir() + "avsplugins\\MvTools2.dll"; }
#else
std::string EngineLibDir() { return ZIR_ENGINE_LIB_DIR; }
std::string MvToolsPath() { return EngineLibDir() + "/libmvtools2.so"; }
#endif

}  // namespace zir::enginetest
