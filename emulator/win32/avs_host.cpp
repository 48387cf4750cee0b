/*
 * Runs AviSynth inside the emulated decoder. The host loads avisynth.dll at run time and resolves
 * its C API into an AvsApi table. It then builds a script environment whose ffdShow_source()
 * serves frames drawn from a SyntheticVideo, and evaluates the manager's script into an output
 * clip. Build must run first; after it, each tick's Pump pulls the output frames OutputClock says
 * are due and keeps the latest 4:2:0 frame, and Paint converts that frame to BGR at the window's
 * size. The engine's callbacks reach the host only through the globals g_api and g_source, which
 * LoadEngine and Build set.
 */
#include "emulator/win32/avs_host.h"

// The engine on the bench is AviSynth+ built by MinGW for 32-bit Windows: its C API (and the callbacks it
// makes) use the compiler's default convention, cdecl, not the stdcall a client of an MSVC build assumes.
// A stdcall caller leaves the stack off by the arguments' size after every call.
#define AVSC_WIN32_GCC32
#define AVSC_NO_DECLSPEC
#define EXTERNAL_AVS_C_API_LOADER
#include <avisynth_c.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <sstream>

#include "common/codepage.h"
#include "common/text.h"
#include "emulator/model/osd_dump.h"
#include "platform/win32/win32_text.h"

namespace zir::emu {

// The C API entries the host uses, taken from avisynth.dll by name as a decoder does.
struct AvsApi {
  // Each entry stays null until LoadEngine resolves it, and the table is published only when every
  // entry was found, so no caller tests entries one by one.
  avs_create_script_environment_func avs_create_script_environment = nullptr;
  avs_delete_script_environment_func avs_delete_script_environment = nullptr;
  avs_invoke_func avs_invoke = nullptr;
  avs_release_value_func avs_release_value = nullptr;
  avs_take_clip_func avs_take_clip = nullptr;
  avs_release_clip_func avs_release_clip = nullptr;
  avs_set_to_clip_func avs_set_to_clip = nullptr;
  avs_get_video_info_func avs_get_video_info = nullptr;
  avs_get_frame_func avs_get_frame = nullptr;
  avs_release_video_frame_func avs_release_video_frame = nullptr;
  avs_clip_get_error_func avs_clip_get_error = nullptr;
  avs_add_function_func avs_add_function = nullptr;
  avs_new_c_filter_func avs_new_c_filter = nullptr;
  avs_new_video_frame_a_func avs_new_video_frame_a = nullptr;
  avs_get_write_ptr_p_func avs_get_write_ptr_p = nullptr;
  avs_get_read_ptr_p_func avs_get_read_ptr_p = nullptr;
  avs_get_pitch_p_func avs_get_pitch_p = nullptr;
  avs_set_global_var_func avs_set_global_var = nullptr;
  avs_get_var_func avs_get_var = nullptr;
  avs_get_error_func avs_get_error = nullptr;
};

namespace {

// The entries of the loaded library, for the engine's callbacks into ffdShow_source().
AvsApi* g_api = nullptr;

constexpr int kInterfaceVersion = 6;  // AviSynth 2.6: what both AviSynth and AviSynth+ offer
// Pump checks this after each delivered frame, so a tick can overrun it by the time of one Fetch.
constexpr int64_t kTickBudgetMs = 40; // a tick that falls behind leaves the rest to the next one
// Caps the source clip's length, and is used as the remaining time when the transport reports no
// duration; at 25 fps it comes to 270000 frames.
constexpr double kLongestSourceSec = 3 * 3600.0;

// Env and ClipOf cast the opaque void* members the header declares back to their engine types.
AVS_ScriptEnvironment* Env(void* p) { return static_cast<AVS_ScriptEnvironment*>(p); }
AVS_Clip* ClipOf(void* p) { return static_cast<AVS_Clip*>(p); }

// Returns the executable's folder with its trailing separator, so the constructor can append the
// plug-in folder's name directly; a path without a separator yields an empty string.
std::string DirOfExe() {
  wchar_t buf[MAX_PATH * 2] = {};
  GetModuleFileNameW(nullptr, buf, MAX_PATH * 2);
  std::wstring path(buf);
  const size_t slash = path.find_last_of(L"\\/");
  return Narrow(slash == std::wstring::npos ? std::wstring() : path.substr(0, slash + 1));
}

// ffdShow_source()'s clip: the emulator's own video, frame n at the decoder's frame start + n.
AVS_VideoFrame* AVSC_CC SourceFrame(AVS_FilterInfo* fi, int n) {
  // The host comes from user_data, which ApplySource copies from g_source. The frame is allocated
  // in the clip's own format (YV12, as Build announces it) with 64-byte alignment.
  auto* host = static_cast<AvsHost*>(fi->user_data);
  AVS_VideoFrame* frame = g_api->avs_new_video_frame_a(fi->env, &fi->vi, 64);
  if (!frame) return nullptr;
  const SyntheticVideo* video = host->Video();
  const int w = fi->vi.width, h = fi->vi.height;
  // The chroma planes are half size in both directions because Build makes width and height even
  // for YV12. Each pitch comes from the engine, not from the width.
  PlaneView y{g_api->avs_get_write_ptr_p(frame, AVS_PLANAR_Y), g_api->avs_get_pitch_p(frame, AVS_PLANAR_Y), w, h};
  PlaneView u{g_api->avs_get_write_ptr_p(frame, AVS_PLANAR_U), g_api->avs_get_pitch_p(frame, AVS_PLANAR_U), w / 2, h / 2};
  PlaneView v{g_api->avs_get_write_ptr_p(frame, AVS_PLANAR_V), g_api->avs_get_pitch_p(frame, AVS_PLANAR_V), w / 2, h / 2};
  // Source frame n stands at decoder frame sourceStart_ + n, so after a seek to frame 500 the
  // script's frame 0 renders model time 500.0.
  video->Render(static_cast<double>(host->SourceStart() + n), y, u, v);
  return frame;
}
// These callbacks report parity 0 and fill no audio; the VideoInfo from Build is zero-initialised
// apart from the video fields, so the clip announces no audio.
int AVSC_CC SourceParity(AVS_FilterInfo*, int) { return 0; }
int AVSC_CC SourceAudio(AVS_FilterInfo*, void*, int64_t, int64_t) { return 0; }
int AVSC_CC SourceCacheHints(AVS_FilterInfo*, int, int) { return 0; }

// The user data given to avs_add_function; the engine keeps only its address, so the object lives
// at file level in g_source.
struct SourceSpec {
  AvsHost* host;
  AVS_VideoInfo vi;
};

// Runs each time a script calls ffdShow_source(). It makes a new C filter with no child clip,
// points its callbacks at the functions above, and returns it as a clip value.
AVS_Value AVSC_CC ApplySource(AVS_ScriptEnvironment* env, AVS_Value, void* user) {
  auto* source = static_cast<SourceSpec*>(user);
  AVS_FilterInfo* fi = nullptr;
  AVS_Clip* clip = g_api->avs_new_c_filter(env, &fi, avs_void, 0);
  fi->vi = source->vi;
  fi->user_data = source->host;
  fi->get_frame = SourceFrame;
  fi->get_parity = SourceParity;
  fi->get_audio = SourceAudio;
  fi->set_cache_hints = SourceCacheHints;
  fi->free_filter = nullptr;
  AVS_Value v;
  // The value takes its own reference to the clip, so the filter's reference can be dropped before
  // returning.
  g_api->avs_set_to_clip(&v, clip);
  g_api->avs_release_clip(clip);
  return v;
}

// Filled by Build before avs_add_function and read back by ApplySource during Eval.
SourceSpec g_source;

// BT.601 studio range to 32-bit BGR, in 16.16 fixed point: the picture is converted once per frame tick at
// the output size, where a floating-point conversion with library rounding took most of the player's time.
uint32_t Clamp255(int32_t fixed) {
  // Adding one half (32768) before the shift rounds to nearest: 200.5 in 16.16 is 13139968, which
  // becomes 201.
  const int32_t v = (fixed + 32768) >> 16;
  // Studio-range input can overshoot both ends, so the result is clamped to 0..255.
  return static_cast<uint32_t>(v < 0 ? 0 : v > 255 ? 255 : v);
}

// Packs B into the low byte, G into the next and R into the third, leaving the top byte zero,
// which is the 32-bit BI_RGB layout Paint and WriteStrip use. With y=16 and u=v=128, Y, U and V
// are all 0, which gives black. With y=235 and neutral chroma, Y is 76284*219 = 16706196, which
// rounds to 255 in every channel.
uint32_t Bgr(int y, int u, int v) {
  constexpr int32_t kY = 76284, kBU = 132252, kGV = 53281, kGU = 25625, kRV = 104595;  // 1.164, 2.018, ...
  const int32_t Y = kY * (y - 16), U = u - 128, V = v - 128;
  return Clamp255(Y + kBU * U) | Clamp255(Y - kGV * V - kGU * U) << 8 | Clamp255(Y + kRV * V) << 16;
}

// Expects packed planes, with the pitch equal to the width as Fetch makes them and chroma at half
// width and half height; each 2x2 block of luma shares one chroma sample.
void ToBgr(const uint8_t* y, const uint8_t* u, const uint8_t* v, int w, int h, std::vector<uint32_t>& out) {
  out.resize(static_cast<size_t>(w) * h);
  for (int row = 0; row < h; ++row) {
    const uint8_t* yl = y + static_cast<size_t>(row) * w;
    const uint8_t* ul = u + static_cast<size_t>(row / 2) * (w / 2);
    const uint8_t* vl = v + static_cast<size_t>(row / 2) * (w / 2);
    uint32_t* o = &out[static_cast<size_t>(row) * w];
    for (int x = 0; x < w; ++x) o[x] = Bgr(yl[x], ul[x / 2], vl[x / 2]);
  }
}

// The same picture at another size, nearest pixel, as the window shows it (COLORONCOLOR).
void ToBgrScaled(const uint8_t* y, const uint8_t* u, const uint8_t* v, int w, int h, int dw, int dh,
                 std::vector<uint32_t>& out) {
  // Takes the same packed layout as ToBgr; dw and dh must be positive, which Paint checks before
  // calling.
  out.resize(static_cast<size_t>(dw) * dh);
  std::vector<int> column(static_cast<size_t>(dw));
  // The source column for each output column is computed once, in 64 bits so that x*w cannot
  // overflow int; with w=720 and dw=1440, x=3 maps to column 1.
  for (int x = 0; x < dw; ++x) column[static_cast<size_t>(x)] = static_cast<int>(static_cast<int64_t>(x) * w / dw);
  for (int row = 0; row < dh; ++row) {
    // The division rounds down to the source row at or before the sample point, so shrinking 576
    // rows to 288 takes every second row.
    const int sy = static_cast<int>(static_cast<int64_t>(row) * h / dh);
    const uint8_t* yl = y + static_cast<size_t>(sy) * w;
    const uint8_t* ul = u + static_cast<size_t>(sy / 2) * (w / 2);
    const uint8_t* vl = v + static_cast<size_t>(sy / 2) * (w / 2);
    uint32_t* o = &out[static_cast<size_t>(row) * dw];
    for (int x = 0; x < dw; ++x) {
      const int sx = column[static_cast<size_t>(x)];
      o[x] = Bgr(yl[sx], ul[sx / 2], vl[sx / 2]);
    }
  }
}

// Formats a rate for the journal as num/den, for example 30000/1001.
std::string RateText(FrameRate r) { return std::to_string(r.num) + "/" + std::to_string(r.den); }

}  // namespace

// An empty pluginDir means the avsplugins folder beside the executable.
AvsHost::AvsHost(Decoder& decoder, Clock& clock, FileSystem& fs, Journal& journal, const std::string& pluginDir)
    : decoder_(decoder), clock_(clock), fs_(fs), journal_(journal),
      pluginDir_(pluginDir.empty() ? DirOfExe() + "avsplugins" : pluginDir) {}

AvsHost::~AvsHost() {
  Release();
  // The library stays loaded: its threads and caches may outlive the last environment.
}

// Loads only once: later calls return at once while both the handle and the table are set. On
// success, g_api points into api_ for the engine's callbacks.
bool AvsHost::LoadEngine(std::string& error) {
  if (dll_ && api_) return true;
  // Found as a decoder finds it: the player's folder first, then the system's.
  dll_ = LoadLibraryW(L"avisynth.dll");
  if (!dll_) {
    error = "AviSynth is not installed: avisynth.dll cannot be loaded (" + LastErrorText() + ")";
    return false;
  }
  auto api = std::make_unique<AvsApi>();
  bool ok = true;
// Each expansion casts through void*, because GetProcAddress returns FARPROC, and folds the
// entry's presence into ok. A missing name leaves that entry null, but the remaining names are
// still resolved.
#define ZIR_AVS_ENTRY(name)                                                                  \
  api->name = reinterpret_cast<name##_func>(reinterpret_cast<void*>(GetProcAddress(dll_, #name))); \
  ok = ok && api->name != nullptr;
  ZIR_AVS_ENTRY(avs_create_script_environment)
  ZIR_AVS_ENTRY(avs_delete_script_environment)
  ZIR_AVS_ENTRY(avs_invoke)
  ZIR_AVS_ENTRY(avs_release_value)
  ZIR_AVS_ENTRY(avs_take_clip)
  ZIR_AVS_ENTRY(avs_release_clip)
  ZIR_AVS_ENTRY(avs_set_to_clip)
  ZIR_AVS_ENTRY(avs_get_video_info)
  ZIR_AVS_ENTRY(avs_get_frame)
  ZIR_AVS_ENTRY(avs_release_video_frame)
  ZIR_AVS_ENTRY(avs_clip_get_error)
  ZIR_AVS_ENTRY(avs_add_function)
  ZIR_AVS_ENTRY(avs_new_c_filter)
  ZIR_AVS_ENTRY(avs_new_video_frame_a)
  ZIR_AVS_ENTRY(avs_get_write_ptr_p)
  ZIR_AVS_ENTRY(avs_get_read_ptr_p)
  ZIR_AVS_ENTRY(avs_get_pitch_p)
  ZIR_AVS_ENTRY(avs_set_global_var)
  ZIR_AVS_ENTRY(avs_get_var)
  ZIR_AVS_ENTRY(avs_get_error)
#undef ZIR_AVS_ENTRY
  if (!ok) {
    error = "avisynth.dll lacks the C API this decoder needs";
    // The library is unloaded so that the next call starts from scratch.
    FreeLibrary(dll_);
    dll_ = nullptr;
    return false;
  }
  api_ = std::move(api);
  g_api = api_.get();
  return true;
}

// Drops the output clip before deleting the environment that made it, and zeroes outFrames_. The
// last picture and error are kept for Paint and Status. Without a resolved API there is nothing to
// release.
void AvsHost::Release() {
  if (!api_) return;
  if (clip_) api_->avs_release_clip(ClipOf(clip_));
  clip_ = nullptr;
  if (env_) api_->avs_delete_script_environment(Env(env_));
  env_ = nullptr;
  outFrames_ = 0;
}

// Unlike Release, this also forgets the last picture and the error, so Paint returns false and
// Status reports no chain.
void AvsHost::Stop() {
  Release();
  lastY_.clear();
  picture_.clear();
  error_.clear();
}

// Reports the frames the output clock has counted as delivered; returns false while no clip
// exists.
bool AvsHost::FrameCounter(int64_t& frame) {
  if (!clip_) return false;
  frame = clock2_.FrameCounter();
  return true;
}

// Rebuilds the whole chain. The old clip and environment go first; then a new environment gets the
// plug-in folder, ffdShow_source() and the SAR variables before the script is evaluated. A refused
// script still yields a clip (the plain source with the message as a subtitle). The returned
// string is the error, empty on success, and f collects the journal fields.
std::string AvsHost::Build(const std::string& script, const char* reason, Fields& f) {
  f.emplace_back("engine", "avisynth");
  Playback& transport = decoder_.Transport();
  // A seek starts the new chain where the player now is; any other rebuild goes on from the frames
  // really delivered, so the decoder's counter does not jump.
  int64_t start = transport.Frame();
  // This test must come before Release, which nulls clip_; with no running chain, the transport's
  // frame is used whatever the reason.
  if (clip_ && std::strcmp(reason, "seek") != 0) start = clock2_.FrameCounter();
  Release();
  error_.clear();

  std::string error;
  if (!LoadEngine(error)) {
    error_ = error;
    f.emplace_back("result", "error");
    f.emplace_back("error", error);
    return error;
  }
  AvsApi& api = *api_;
  AVS_ScriptEnvironment* env = api.avs_create_script_environment(kInterfaceVersion);
  if (!env) {
    error_ = "AviSynth: cannot create a script environment";
    f.emplace_back("result", "error");
    f.emplace_back("error", error_);
    return error_;
  }
  // Stored at once, so a later Release still deletes the environment if the build stops early.
  env_ = env;

  // AviSynth's plug-in folder: what an installed AviSynth autoloads (MVTools2 lives there).
  {
    // The true flag puts the folder ahead of the engine's default autoload folders.
    AVS_Value args[2] = {avs_new_value_string(pluginDir_.c_str()), avs_new_value_bool(1)};
    // A failure is only journalled, so scripts that need no plug-ins still build.
    AVS_Value r = api.avs_invoke(env, "AddAutoloadDir", avs_new_value_array(args, 2), nullptr);
    if (avs_is_error(r)) f.emplace_back("plugin-dir", std::string("not added: ") + avs_as_error(r));
    api.avs_release_value(r);
  }

  const VideoSpec& video = decoder_.Video();
  // Sizes are made even for 4:2:0 and at least 16: a 721x480 stream gives 720x480, and a 10x10 one
  // gives 16x16.
  const int w = std::max(16, video.width & ~1), h = std::max(16, video.height & ~1);
  // The video model is kept across rebuilds at the same size and replaced only when the size
  // changes.
  if (!video_ || video_->Width() != w || video_->Height() != h) video_ = std::make_unique<SyntheticVideo>(w, h);
  sourceStart_ = start;
  const FrameRate source = RateOf(transport.Rate());
  AVS_VideoInfo vi{};
  vi.width = w;
  vi.height = h;
  vi.fps_numerator = source.num;
  vi.fps_denominator = source.den;
  // Counts the seconds from here to the end of the stream: a 100 s stream at 40 s leaves 60 s,
  // which at 25 fps announces 1500 frames. The result is clamped between 1 s and the three-hour
  // cap.
  double left = transport.DurationSec() > 0 ? transport.DurationSec() - transport.PositionSec() : kLongestSourceSec;
  left = std::clamp(left, 1.0, kLongestSourceSec);
  vi.num_frames = std::max(1, static_cast<int>(left * source.Fps()));
  vi.pixel_type = AVS_CS_YV12;
  // Set before avs_add_function, since ApplySource reads it through the stored address when the
  // script calls ffdShow_source().
  g_source = {this, vi};
  // The empty parameter string gives ffdShow_source() no arguments.
  api.avs_add_function(env, "ffdShow_source", "", ApplySource, &g_source);
  api.avs_set_global_var(env, "ffdshow_sar_x", avs_new_value_int(video.sarNum));
  api.avs_set_global_var(env, "ffdshow_sar_y", avs_new_value_int(video.sarDen));

  // The script as ffdshow hands it over: the text in the ANSI code page, evaluated whole.
  const std::string text = Utf8ToAnsi(script);
  AVS_Value result = api.avs_invoke(env, "Eval", avs_new_value_string(text.c_str()), nullptr);
  std::string refused;
  // An Eval error and a non-clip result both become the refusal message.
  if (avs_is_error(result)) {
    refused = avs_as_error(result);
  } else if (!avs_is_clip(result)) {
    refused = "The script's return value was not a video clip";
  }
  if (!refused.empty()) {
    // The decoder shows the plain source with the engine's message on it.
    api.avs_release_value(result);
    AVS_Value src = api.avs_invoke(env, "ffdShow_source", avs_new_value_array(nullptr, 0), nullptr);
    AVS_Value args[2] = {src, avs_new_value_string(refused.c_str())};
    result = api.avs_invoke(env, "Subtitle", avs_new_value_array(args, 2), nullptr);
    // Subtitle's result holds its own reference to the source, so src can be released here.
    api.avs_release_value(src);
    error_ = refused;
  } else {
    // The wrapper's Catch ran: its message is the engine's own, in err_msg (the file is written by the
    // script's WriteFileStart).
    AVS_Value caught = api.avs_get_var(env, "err_msg");
    // When the script set no string err_msg, error_ stays empty after the clear above.
    if (avs_is_string(caught)) error_ = avs_as_string(caught);
    api.avs_release_value(caught);
  }
  if (avs_is_clip(result)) {
    // The taken clip is a reference separate from result, which is released after this block.
    AVS_Clip* clip = api.avs_take_clip(result, env);
    const AVS_VideoInfo* out = api.avs_get_video_info(clip);
    // I420 is accepted as well as YV12; Fetch reads both as the Y, U and V planes.
    if (out->pixel_type != AVS_CS_YV12 && out->pixel_type != AVS_CS_I420) {
      // Pictures are painted from 4:2:0; other outputs are converted as a renderer would.
      AVS_Value c;
      api.avs_set_to_clip(&c, clip);
      AVS_Value conv = api.avs_invoke(env, "ConvertToYV12", c, nullptr);
      api.avs_release_value(c);
      // Only a successful conversion replaces the clip and its VideoInfo; the old reference is
      // released at that point.
      if (avs_is_clip(conv)) {
        api.avs_release_clip(clip);
        clip = api.avs_take_clip(conv, env);
        out = api.avs_get_video_info(clip);
      }
      api.avs_release_value(conv);
    }
    clip_ = clip;
    outWidth_ = out->width;
    outHeight_ = out->height;
    outFrames_ = out->num_frames;
    const FrameRate output{out->fps_numerator, out->fps_denominator};
    // The output clock starts at the same decoder frame as the source clip and relates the source
    // and output rates to the player's position.
    clock2_.Start(start, transport.PositionSec(), source, output);
    f.emplace_back("out", std::to_string(outWidth_) + "x" + std::to_string(outHeight_));
    f.emplace_back("rate", RateText(output));
    f.emplace_back("source-rate", RateText(source));
    f.emplace_back("frames", std::to_string(outFrames_));
  }
  api.avs_release_value(result);
  // The meter and its text restart with each chain, so the rate command refuses until the new
  // chain completes a window.
  meter_.Reset();
  rateText_.clear();
  f.emplace_back("result", error_.empty() ? "ok" : "error");
  if (!error_.empty()) f.emplace_back("error", error_);
  return error_;
}

// Copies the rows of output frame n out of the engine's frame, leaving out the pitch padding, into
// packed planes sized from the output size. The vectors are resized, so callers may pass empty
// ones. An out-of-range n, or no chain, returns false and leaves error untouched.
bool AvsHost::Fetch(int64_t n, std::vector<uint8_t>& y, std::vector<uint8_t>& u, std::vector<uint8_t>& v,
                    std::string& error) {
  if (!clip_ || n < 0 || n >= outFrames_) return false;
  AvsApi& api = *api_;
  // n is already below outFrames_, which comes from an int in VideoInfo, so the cast keeps its
  // value.
  AVS_VideoFrame* frame = api.avs_get_frame(ClipOf(clip_), static_cast<int>(n));
  if (!frame) {
    const char* e = api.avs_clip_get_error(ClipOf(clip_));
    error = e ? e : "no frame";
    return false;
  }
  const int w = outWidth_, h = outHeight_;
  y.resize(static_cast<size_t>(w) * h);
  u.resize(static_cast<size_t>(w / 2) * (h / 2));
  v.resize(u.size());
  auto copy = [&](int plane, std::vector<uint8_t>& to, int pw, int ph) {
    const uint8_t* src = api.avs_get_read_ptr_p(frame, plane);
    const int pitch = api.avs_get_pitch_p(frame, plane);
    for (int row = 0; row < ph; ++row) std::memcpy(&to[static_cast<size_t>(row) * pw], src + static_cast<ptrdiff_t>(row) * pitch, pw);
  };
  copy(AVS_PLANAR_Y, y, w, h);
  copy(AVS_PLANAR_U, u, w / 2, h / 2);
  copy(AVS_PLANAR_V, v, w / 2, h / 2);
  // Released only after all three planes are copied, because the read pointers belong to this
  // frame.
  api.avs_release_video_frame(frame);
  return true;
}

// Returns true when a new frame was kept or when the chain failed. While the player is not
// playing, the meter is reset so that a pause is not measured as a slow window.
bool AvsHost::Pump() {
  if (!clip_) return false;
  Playback& transport = decoder_.Transport();
  if (transport.State() != PlayState::Playing) {
    meter_.Reset();
    return false;
  }
  // Caps the frames due at the player's position by the clip's length, so the loop never asks past
  // its end.
  const int64_t due = std::min(clock2_.Due(transport.PositionSec()), outFrames_);
  const int64_t began = clock_.MonotonicMs();
  bool fresh = false;
  // Fetch refills the same three vectors, so only the last frame fetched this tick is kept.
  std::vector<uint8_t> y, u, v;
  while (clock2_.Next() < due) {
    std::string error;
    if (!Fetch(clock2_.Next(), y, u, v, error)) {
      error_ = error;
      journal_.Write("event", {{"what", "avs-frame"}, {"frame", std::to_string(clock2_.Next())}, {"result", "error"},
                               {"error", error}});
      // A failed frame ends the chain: Release drops the clip and the environment, and later ticks
      // return false at the first test.
      Release();
      return true;
    }
    clock2_.Delivered();
    fresh = true;
    // Delivered returns true when a 5 s window closes. The rate is then kept as text for Status
    // and journalled with how many due frames are still behind.
    if (meter_.Delivered(clock_.MonotonicMs())) {
      const RateMeter::Window& w = meter_.Last();
      char fps[32];
      std::snprintf(fps, sizeof fps, "%.3f", w.fps);
      rateText_ = fps;
      journal_.Write("event", {{"what", "avs-rate"},
                               {"frames", std::to_string(w.frames)},
                               {"ms", std::to_string(w.ms)},
                               {"fps", fps},
                               {"rate", RateText(clock2_.Output())},
                               {"behind", std::to_string(due - clock2_.Next())},
                               {"counter", std::to_string(clock2_.FrameCounter())}});
    }
    // The budget is checked after a frame is delivered, so each tick delivers at least one due
    // frame even when fetching is slow.
    if (clock_.MonotonicMs() - began > kTickBudgetMs) break;
  }
  // Swapping hands the fresh planes over without copying; the old buffers leave with y, u and v.
  if (fresh) {
    lastY_.swap(y);
    lastU_.swap(u);
    lastV_.swap(v);
    lastWidth_ = outWidth_;
    lastHeight_ = outHeight_;
    // Conversion to BGR waits for the next Paint, so frames delivered faster than repaints are
    // never converted.
    pictureStale_ = true;
  }
  return fresh;
}

// Converts only when a new frame arrived or the rectangle's size changed, then blits the picture
// at its own size. Returns false when there is no frame or the rectangle is empty.
bool AvsHost::Paint(HDC dc, const RECT& rc) {
  const int dw = rc.right - rc.left, dh = rc.bottom - rc.top;
  if (lastY_.empty() || dw <= 0 || dh <= 0) return false;
  if (pictureStale_ || pictureWidth_ != dw || pictureHeight_ != dh) {
    ToBgrScaled(lastY_.data(), lastU_.data(), lastV_.data(), lastWidth_, lastHeight_, dw, dh, picture_);
    pictureWidth_ = dw;
    pictureHeight_ = dh;
    pictureStale_ = false;
  }
  BITMAPINFO bi{};
  bi.bmiHeader.biSize = sizeof bi.bmiHeader;
  bi.bmiHeader.biWidth = pictureWidth_;
  bi.bmiHeader.biHeight = -pictureHeight_;  // top-down
  bi.bmiHeader.biPlanes = 1;
  bi.bmiHeader.biBitCount = 32;
  bi.bmiHeader.biCompression = BI_RGB;
  SetDIBitsToDevice(dc, rc.left, rc.top, dw, dh, 0, 0, 0, dh, picture_.data(), &bi, DIB_RGB_COLORS);
  return true;
}

std::string AvsHost::Status() const {
  // Without a clip, the last build's or frame's error takes the place of the chain description.
  if (!clip_) return error_.empty() ? "AviSynth engine: no chain" : "AviSynth: " + error_;
  std::string s = "AviSynth engine: " + std::to_string(outWidth_) + "x" + std::to_string(outHeight_) + " at " +
                  FormatShortDecimal(clock2_.Output().Fps()) + " fps, frame " + std::to_string(clock2_.Next());
  if (!rateText_.empty()) s += ", measured " + rateText_ + " fps";
  if (!error_.empty()) s += "  error: " + error_;
  return s;
}

// The first word picks the command. rate returns the last measured fps in thousandths: 29.970 fps
// gives 29970.
ControlResult AvsHost::Control(const std::string& command) {
  std::istringstream in(command);
  std::string verb;
  in >> verb;
  ControlResult r;
  if (verb == "rate") {
    if (rateText_.empty()) {
      r.error = "no output rate measured yet";
      return r;
    }
    r.ok = true;
    r.value = std::llround(meter_.Last().fps * 1000.0);
    return r;
  }
  if (verb == "strip") {
    std::string rest;
    // getline takes everything after the verb, including the leading blank that is trimmed below.
    std::getline(in, rest);
    // "strip PATH COUNT": the path may hold blanks, the count is the last word.
    while (!rest.empty() && (rest.back() == ' ' || rest.back() == '\r' || rest.back() == '\n')) rest.pop_back();
    const size_t cut = rest.find_last_of(' ');
    int64_t count = 0;
    // Splits at the last blank: "strip out dir\a.bmp 4" gives the path "out dir\a.bmp" and the
    // count 4. Counts outside 2..16 are refused.
    if (cut == std::string::npos || !TryParseInt(rest.substr(cut + 1), count) || count < 2 || count > 16) {
      r.error = "usage: avs strip PATH COUNT (2..16)";
      return r;
    }
    std::string path = rest.substr(0, cut);
    const size_t first = path.find_first_not_of(' ');
    path = first == std::string::npos ? std::string() : path.substr(first);
    return WriteStrip(path, static_cast<int>(count));
  }
  r.error = "unknown avs command";
  return r;
}

// Fetches count consecutive output frames, starting at the first one that falls on a source frame,
// and lays them side by side under an 18-pixel caption band in a DIB section. The strip is written
// as a 24-bit BMP through fs_. Frames between source frames are measured against the model,
// against repeating the earlier source frame, and against a linear blend, and the averages are
// journalled.
ControlResult AvsHost::WriteStrip(const std::string& path, int count) {
  ControlResult r;
  if (!clip_ || !video_) {
    r.error = "no chain runs";
    return r;
  }
  const FrameRate src = clock2_.Source(), out = clock2_.Output();
  // Source time of output frame n, in source frames: n × (src/out), kept as a fraction.
  const int64_t per = static_cast<int64_t>(src.num) * out.den, unit = static_cast<int64_t>(src.den) * out.num;
  int64_t n = clock2_.Next();
  // Steps at most 1000 frames; if none lines up, the strip starts where the search stopped.
  for (int i = 0; i < 1000 && (n * per) % unit != 0; ++i) ++n;  // begin on a decoded frame
  const int w = outWidth_, h = outHeight_;
  const int label = 18;
  const int stripW = w * count, stripH = h + label;
  BITMAPINFO bi{};
  bi.bmiHeader.biSize = sizeof bi.bmiHeader;
  bi.bmiHeader.biWidth = stripW;
  bi.bmiHeader.biHeight = -stripH;
  bi.bmiHeader.biPlanes = 1;
  bi.bmiHeader.biBitCount = 32;
  bi.bmiHeader.biCompression = BI_RGB;
  void* bits = nullptr;
  HDC dc = CreateCompatibleDC(nullptr);
  HBITMAP bmp = CreateDIBSection(dc, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
  if (!bmp || !bits) {
    DeleteDC(dc);
    r.error = "cannot make the strip's bitmap";
    return r;
  }
  HGDIOBJ old = SelectObject(dc, bmp);
  // Sets every byte to 0x20, a grey background for the caption band and for slots left empty after
  // a failed fetch.
  std::memset(bits, 0x20, static_cast<size_t>(stripW) * stripH * 4);
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, RGB(230, 230, 230));
  SelectObject(dc, GetStockObject(DEFAULT_GUI_FONT));
  auto* px = static_cast<uint32_t*>(bits);

  double newMae = 0, repeatMae = 0, blendMae = 0, worstPos = 0, areaMin = 1e9, areaMax = 0;
  int news = 0, sources = 0;
  std::string error;
  std::vector<uint8_t> y, u, v, ay, au, av, by, bu, bv;
  // Views a packed luma plane (pitch equal to width) for MeasureFrame.
  const auto plane = [&](std::vector<uint8_t>& p) { return ConstPlane{p.data(), w, w, h}; };
  for (int i = 0; i < count; ++i) {
    const int64_t k = n + i;
    // A failed fetch stops the strip; its message turns the result into failed below, and no file
    // is written.
    if (!Fetch(k, y, u, v, error)) break;
    // t is in the decoder's frame numbers: with 0.4 source frames per output frame and
    // sourceStart_ 100, k = 7 gives 102.8.
    const double t = static_cast<double>(sourceStart_) + static_cast<double>(k * per) / static_cast<double>(unit);
    const bool decoded = (k * per) % unit == 0;
    std::vector<uint32_t> rgb;
    ToBgr(y.data(), u.data(), v.data(), w, h, rgb);
    for (int row = 0; row < h; ++row)
      std::memcpy(px + static_cast<size_t>(row + label) * stripW + static_cast<size_t>(i) * w, &rgb[static_cast<size_t>(row) * w], w * 4);
    // Captions in the decoder's frame numbers (its counter's), new frames at their place between two.
    char caption[96];
    if (decoded) {
      ++sources;
      std::snprintf(caption, sizeof caption, "decoded frame %.0f", t);
    } else {
      ++news;
      // A model object that is not found counts as a 1e9 position error, so the worst case shows
      // it.
      const FrameError e = MeasureFrame(*video_, t, plane(y));
      newMae += e.motionMae;
      worstPos = std::max(worstPos, e.found ? e.positionError : 1e9);
      areaMin = std::min(areaMin, e.area);
      areaMax = std::max(areaMax, e.area);
      // What a player without smoothing shows at that moment (the last decoded frame), and a blend of
      // the two neighbours weighted by the phase.
      const double lo = std::floor(t), phase = t - lo;
      ay.resize(y.size()); au.resize(u.size()); av.resize(v.size());
      by.resize(y.size()); bu.resize(u.size()); bv.resize(v.size());
      video_->Render(lo, {ay.data(), w, w, h}, {au.data(), w / 2, w / 2, h / 2}, {av.data(), w / 2, w / 2, h / 2});
      video_->Render(lo + 1, {by.data(), w, w, h}, {bu.data(), w / 2, w / 2, h / 2}, {bv.data(), w / 2, w / 2, h / 2});
      repeatMae += MeasureFrame(*video_, t, plane(ay)).motionMae;
      // The blend overwrites ay in place, after the repeat error has been taken from it.
      for (size_t p = 0; p < ay.size(); ++p)
        ay[p] = static_cast<uint8_t>(std::lround(ay[p] * (1 - phase) + by[p] * phase));
      blendMae += MeasureFrame(*video_, t, plane(ay)).motionMae;
      std::snprintf(caption, sizeof caption, "new %.2f  error %.1f  off %.1f px", t, e.motionMae, e.positionError);
    }
    const std::wstring c = Wide(caption);
    TextOutW(dc, i * w + 4, 2, c.c_str(), static_cast<int>(c.size()));
  }
  // GDI may batch text drawing; the flush makes the captions land in bits before the pixels are
  // read.
  GdiFlush();

  // A 24-bit bottom-up BMP of the strip.
  const uint32_t stride = (static_cast<uint32_t>(stripW) * 3 + 3) & ~3u;
  // The first 54 bytes hold the 14-byte file header and the 40-byte info header; the zero fill
  // leaves compression, image size, resolution and palette counts at 0.
  std::string file(54 + static_cast<size_t>(stride) * stripH, '\0');
  auto le32 = [&](size_t at, uint32_t x) { for (int b = 0; b < 4; ++b) file[at + b] = static_cast<char>(x >> (8 * b)); };
  file[0] = 'B';
  file[1] = 'M';
  le32(2, static_cast<uint32_t>(file.size()));
  le32(10, 54);
  le32(14, 40);
  le32(18, static_cast<uint32_t>(stripW));
  le32(22, static_cast<uint32_t>(stripH));
  file[26] = 1;
  file[28] = 24;
  for (int row = 0; row < stripH; ++row) {
    // BMP rows run bottom-up, so row 0 of the top-down DIB goes to the last line of the file.
    char* line = &file[54 + static_cast<size_t>(stripH - 1 - row) * stride];
    for (int x = 0; x < stripW; ++x) {
      const uint32_t p = px[static_cast<size_t>(row) * stripW + x];
      // Each 32-bit pixel loses its top byte; B, G, R is the byte order the file format expects.
      line[3 * x] = static_cast<char>(p & 0xFF);
      line[3 * x + 1] = static_cast<char>(p >> 8 & 0xFF);
      line[3 * x + 2] = static_cast<char>(p >> 16 & 0xFF);
    }
  }
  SelectObject(dc, old);
  DeleteObject(bmp);
  DeleteDC(dc);

  Fields f{{"what", "avs-strip"}, {"file", path}, {"first", std::to_string(n)}, {"count", std::to_string(count)},
           {"source-frames", std::to_string(sources)}, {"new-frames", std::to_string(news)}};
  auto num = [](double d) {
    char b[32];
    std::snprintf(b, sizeof b, "%.2f", d);
    return std::string(b);
  };
  if (news > 0) {
    f.emplace_back("mae", num(newMae / news));
    f.emplace_back("repeat-mae", num(repeatMae / news));
    f.emplace_back("blend-mae", num(blendMae / news));
    f.emplace_back("position-error", num(worstPos));
    f.emplace_back("area", num(areaMin) + ".." + num(areaMax));
  }
  if (!error.empty()) f.emplace_back("error", error);
  // Nothing is written once a fetch has failed, so a partial strip never reaches the file.
  const bool written = error.empty() && fs_.WriteFile(path, file);
  f.emplace_back("result", written ? "written" : "failed");
  journal_.Write("event", f);
  r.ok = written;
  r.value = count;
  if (!written) r.error = error.empty() ? "cannot write " + path : error;
  return r;
}

}  // namespace zir::emu
