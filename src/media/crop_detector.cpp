/*
 * Works out the crop, stereo layout and stretch of the playing video and stores them in the
 * session's MediaInfo. FetchManualCrop chooses the file's own crop: a crop kept in memory because
 * the list refused it comes first, then the line in CropByHand.txt. The chosen crop is mirrored to
 * settings' ExCropByHand. Detect runs the stereo step and then the crop arithmetic.
 * TakeEngineReports feeds the engine's border measurements into a tally until the tally decides,
 * takes that one result, and stops until ClearResult enables detection for a new decoder window.
 * enabled_, manualMode_ and perFileCrop_ decide which crop layers RecomputeCropAspect uses.
 */
#include "media/crop_detector.h"

#include <algorithm>

#include "common/codepage.h"
#include "common/outside_text.h"
#include "common/text.h"

namespace zir {
namespace {

// CropByHand.txt holds one short line per video; a file far above this is not a list the manager wrote.
constexpr int64_t kMaxCropListBytes = 4 * 1024 * 1024;
// Four zero margins, the text used when there is no crop.
constexpr const char* kNoCrop = "0:0:0:0";

std::string Main(IniFile& f, const char* key, const char* def) { return f.ReadString("main", key, def); }

}  // namespace

int32_t CropDetector::CropStep() {
  const int64_t m = ParseIntLenient(files_.Cascade("CropMultipleOf", "8"));
  // CropMultipleOf is clamped to 2..1024: "1" gives 2, "2000" gives 1024, "16" stays 16.
  return m < 2 ? 2 : (m > 1024 ? 1024 : static_cast<int32_t>(m));
}

void CropDetector::FetchManualCrop(VideoSession& s) {
  IniFile& settings = files_.Settings();
  // Removed first so that the previous file's crop never carries over when this file has none.
  settings.RemoveKey("main", "ExCropByHand");
  perFileCrop_.clear();
  // A crop the list refused earlier in this run is newer than the file's line, so it is looked up
  // first.
  std::optional<std::string> found = UnsavedCrop(s);
  if (!found) found = ListedCrop(s);
  if (!found) return;
  perFileCrop_ = CropText(ParseCropText(*found));  // whatever the line held, the scripts get four numbers
  // In manual mode the key stays removed; only perFileCrop_ holds the crop.
  if (!manualMode_) settings.WriteString("main", "ExCropByHand", perFileCrop_);
}

std::optional<std::string> CropDetector::ListedCrop(const VideoSession& s) {
  const std::string path = CropByHandPath();
  const int64_t size = fs_.Stamp(path).size;
  // The code takes a negative size to mean the file is absent.
  if (size < 0) return std::nullopt;
  if (size > kMaxCropListBytes) {
    log_.Line("CropByHand.txt: " + std::to_string(size) + " bytes, too large to be a crop list; not read");
    return std::nullopt;
  }
  std::string bytes;
  if (!fs_.ReadFile(path, bytes)) return std::nullopt;
  // The list is stored in the ANSI code page and is matched by file name and by the Xish and Yish
  // size.
  return FindCropByHand(AnsiToUtf8(bytes), s.media.fileName, s.media.Xish, s.media.Yish);
}

std::optional<std::string> CropDetector::UnsavedCrop(const VideoSession& s) const {
  for (const UnsavedEntry& e : unsaved_)
    if (e.fileName == s.media.fileName && e.width == s.media.Xish && e.height == s.media.Yish) return e.crop;
  return std::nullopt;
}

void CropDetector::KeepUnsaved(const VideoSession& s, const std::string* crop) {
  // Any entry for this file and size is removed first, so there is at most one per key; a null
  // crop only forgets the entry.
  unsaved_.erase(std::remove_if(unsaved_.begin(), unsaved_.end(),
                                [&](const UnsavedEntry& e) {
                                  return e.fileName == s.media.fileName && e.width == s.media.Xish &&
                                         e.height == s.media.Yish;
                                }),
                 unsaved_.end());
  if (crop) unsaved_.push_back({s.media.fileName, s.media.Xish, s.media.Yish, *crop});
}

bool CropDetector::SaveManualCrop(const VideoSession& s) {
  // When ExCropByHand is missing, a no-crop line is stored.
  return SaveCrop(s, Main(files_.Settings(), "ExCropByHand", kNoCrop));
}

bool CropDetector::SaveCrop(const VideoSession& s, const std::string& crop) {
  std::string bytes;
  const std::string path = CropByHandPath();
  // The current list is read only when it is within the size limit, so the other videos' lines can
  // be kept around the new one.
  if (fs_.Stamp(path).size <= kMaxCropListBytes) fs_.ReadFile(path, bytes);
  const std::string text = StoreCropByHand(AnsiToUtf8(bytes), s.media.fileName, s.media.Xish, s.media.Yish, crop);
  if (fs_.ReplaceFile(path, Utf8ToAnsi(text))) {
    // Once written, the in-memory copy is dropped and the list becomes the source.
    KeepUnsaved(s, nullptr);
    return true;
  }
  log_.Line("CropByHand.txt: could not be written");
  // Kept in memory so FetchManualCrop still finds it for this video while the manager runs.
  KeepUnsaved(s, &crop);
  return false;
}

std::vector<std::string> CropDetector::StoreManualCrop(const VideoSession& s, const std::string& crop) {
  perFileCrop_ = CropText(ParseCropText(crop));
  IniFile& settings = files_.Settings();
  // The write has no result, so a change in the failed-write counter shows whether settings.ini
  // refused it.
  const uint64_t refusedBefore = settings.FailedWrites();
  settings.WriteString("main", "ExCropByHand", perFileCrop_);
  std::vector<std::string> refused;
  if (settings.FailedWrites() != refusedBefore) refused.push_back(settings.Path());
  // The list gets the crop confirmed, not settings.ini's, which may have refused it.
  if (!SaveCrop(s, perFileCrop_)) refused.push_back(CropByHandPath());
  return refused;
}

void CropDetector::ClearResult(VideoSession& s) {
  // Detection runs only when the session asked for it, and the tally restarts so reports from the
  // old window do not count.
  enabled_ = s.autoCropRequest;
  s.autoCrop.Clear();
  tally_.Clear();
}

void CropDetector::StereoStep(VideoSession& s) {
  MediaInfo& m = s.media;
  const int32_t step = CropStep();
  // The sample aspect is reset to 1.0 unless it was measured for the current configured window, or
  // when there is no window.
  if (m.measuredWindow != s.configuredWindow || s.configuredWindow == 0) m.sarValue = 1.0;
  IniFile& settings = files_.Settings();
  const int mode = static_cast<int>(settings.ReadInt("main", "StereoMode", 0));
  int corrected = mode;
  const bool alive = s.configuredWindow != 0;
  // The shape-and-name correction runs once per configured window; RedoStereoDetection sets
  // correctedWindow_ back to 0 to allow it again.
  if (alive && s.configuredWindow != correctedWindow_ && !m.fileName.empty()) {
    log_.Line("### CorrectStereoModeByAppAndFilename: " + TextFileForm(m.fileName));
    correctedWindow_ = s.configuredWindow;
    IniFile& mgr = files_.Manager();
    const StereoTags tags =
        ParseStereoTags(Main(mgr, "StereoTag_?", ""), Main(mgr, "StereoTag_bounds", ""),
                        Main(mgr, "StereoTag_HOU", ""), Main(mgr, "StereoTag_HSBS", ""));
    corrected = StereoModeByShapeAndName(m.Xish, m.Yish, m.sarValue, mgr.ReadInt("main", "StereoMode_AutoDetect", 0) == 1,
                                         m.fileName, tags);
  }
  // The allowed-mode check applies to every mode, including one that was not corrected.
  corrected = NextAllowedStereoMode(corrected, m.Xish, m.Yish, alive);
  // Written back only when the mode changed, so an unchanged mode causes no settings write.
  if (corrected != mode) settings.WriteString("main", "StereoMode", std::to_string(corrected));
  m.stereoMode = corrected;
  m.sarPerView = SarPerView(corrected, m.sarValue);
  m.reducedSarText = ReducedSarText(corrected, m.sarText);
  const MonSize mon = MonSizeOf(m.screenWidth, m.screenHeight, m.sarPerView, step);
  m.MonWidth = mon.width;
  m.MonHeight = mon.height;
  m.viewWidth = StereoViewWidth(corrected, m.Xish);
  m.viewHeight = StereoViewHeight(corrected, m.Yish);
}

void CropDetector::RecomputeCropAspect(VideoSession& s) {
  MediaInfo& m = s.media;
  IniFile& settings = files_.Settings();
  const bool detecting = enabled_;
  CropAspectInput in;
  in.viewWidth = m.viewWidth;
  in.viewHeight = m.viewHeight;
  in.monWidth = m.MonWidth;
  in.monHeight = m.MonHeight;
  // The automatic crop counts only when it was found, the manual window is closed and detection
  // has finished.
  in.autoLayer = (!s.autoCrop.IsFound() || manualMode_ || detecting) ? kNoCrop : s.autoCrop.Crop();
  const std::string hand = Main(settings, "HandCrop", "");
  in.manualLayer = kNoCrop;
  // The order is: this file's own crop, then the general HandCrop setting; "None", an empty
  // setting, manual mode or running detection leave no manual crop.
  if (!manualMode_ && !detecting && !perFileCrop_.empty() && perFileCrop_ != kNoCrop) {
    // The crop the user set for this very file goes before the general hand crop.
    in.manualLayer = perFileCrop_;
  } else if (!manualMode_ && !detecting && !hand.empty() && hand != "None") {
    if (hand == "CustomCrop") {
      in.manualLayer = Main(files_.Manager(), "HandCropPx", kNoCrop);
    } else {
      // A pass with only the automatic layer gives the size left after the automatic crop, which
      // the hand crop is measured against.
      const CropAspect autoOnly = zir::RecomputeCropAspect({in.viewWidth, in.viewHeight, in.autoLayer, kNoCrop});
      HandCropInput h{hand, autoOnly.autoCropWidth, autoOnly.autoCropHeight, m.MonWidth, m.MonHeight, m.sarPerView};
      if (EndsWith(hand, ".cmd") && m.MonWidth > 0 && m.MonHeight > 0) {
        // "Wide.cmd" runs the script "Wide" with monitor width, monitor height and the size after
        // the automatic crop, for example "1920 1080 1440 1080"; an empty answer becomes -1.
        const std::string answer = scripts_.Run(hand.substr(0, hand.size() - 4),
                                                std::to_string(m.MonWidth) + " " + std::to_string(m.MonHeight) + " " +
                                                    std::to_string(h.aw) + " " + std::to_string(h.ah));
        h.cmdPercent = answer.empty() ? -1 : static_cast<int32_t>(ParseIntLenient(answer));
      }
      in.manualLayer = HandCropText(h);
    }
  }
  // The scripts' arguments need the cropped size: work it out first without stretch.
  CropAspect r = zir::RecomputeCropAspect(in);
  const std::string sizes = std::to_string(m.MonWidth) + " " + std::to_string(m.MonHeight) + " " +
                            std::to_string(r.cbhWidth) + " " + std::to_string(r.cbhHeight);
  in.stretch = Main(settings, "ExStretch", "0");
  // An ExStretch of "AlterStretch.cmd" is replaced by the script's answer.
  if (in.stretch == "AlterStretch.cmd") in.stretch = scripts_.Run("AlterStretch", sizes);
  std::string crop = Main(settings, "ExCrop", "0");
  if (crop == "AlterCrop.cmd") crop = scripts_.Run("AlterCrop", sizes);
  // An empty crop answer becomes -1.
  in.cropPercent = crop.empty() ? -1 : static_cast<int32_t>(ParseIntLenient(crop));
  // The second pass adds the stretch and the crop percent to the same layers.
  r = zir::RecomputeCropAspect(in);
  m.autoCropWidth = r.autoCropWidth;
  m.autoCropHeight = r.autoCropHeight;
  m.CBHWidth = r.cbhWidth;
  m.CBHHeight = r.cbhHeight;
  m.CropParams = r.cropParams;
  m.ExAspect = r.exAspect;
  m.NewAspect = r.newAspect;
}

void CropDetector::Detect(VideoSession& s) {
  StereoStep(s);
  RecomputeCropAspect(s);
}

void CropDetector::ApplyCropAndStretch(VideoSession& s) { RecomputeCropAspect(s); }

void CropDetector::LogReport(const CropReport& c, double k, int32_t step) {
  // The engine measures every frame: a line per frame would grow the log by megabytes while a crop that is
  // never accepted keeps the detection running. A measurement that rounds to the crop last logged is no
  // new one: it is logged again every kSameCropLogFrames frames. New ones are logged at once, unless they
  // come many times a second (an engine whose borders flicker): then a count and the latest, now and then.
  constexpr int64_t kSameCropLogFrames = 250;
  // Example: a crop logged at frame 1000, then the same rounded crop at 1100, is skipped. At 1250
  // it is logged with Line. At 900 the negative gap sends it to Repeated.
  const bool same = loggedAny_ && SameRoundedCrop(c, lastLogged_, k, step);
  const int64_t since = static_cast<int64_t>(c.frame) - lastLogged_.frame;
  if (same && since >= 0 && since < kSameCropLogFrames) return;
  const std::string line = "frame #" + std::to_string(c.frame) + " crop detected: " + std::to_string(c.horizontal1) +
                           " " + std::to_string(c.top) + " " + std::to_string(c.horizontal2) + " " +
                           std::to_string(c.bottom);
  loggedAny_ = true;
  lastLogged_ = c;
  // A repeat of the same crop is logged plainly; a new crop, or a frame number that went
  // backwards, goes through Repeated, which limits bursts.
  if (same && since >= 0) log_.Line(line);
  else log_.Repeated("crop detected", line);
  // The interval resets after either kind of line.
  log_.ResetInterval();
}

bool CropDetector::TakeEngineReports(const std::vector<int32_t>& frames, const std::vector<CropReport>& crops,
                                     bool seeking, VideoSession& s) {
  for (int32_t v : frames) {
    // The counter follows the highest frame but also moves back more than 100 frames after a seek:
    // from 500, a report of 450 is ignored and 399 is taken.
    if (v > frameCounter_ || v < frameCounter_ - 100) frameCounter_ = v;
  }
  // Every reported frame counts toward the total, whether or not detection is running.
  frameTotal_ += static_cast<int64_t>(frames.size());
  if (crops.empty() || !enabled_) {
    // The automatic crop state advances only when frames arrived during detection and the engine
    // is not seeking.
    if (!frames.empty() && enabled_ && !seeking) s.autoCrop.Advance();
    return false;
  }
  const int32_t step = CropStep();
  // k scales the engine's margins by CBHWidth / ResWidth, for example 0.5 for 960 over 1920, and
  // is 1.0 when ResWidth is 0.
  const double k = s.media.ResWidth > 0 ? static_cast<double>(s.media.CBHWidth) / s.media.ResWidth : 1.0;
  for (const CropReport& c : crops) {
    if (!enabled_) break;
    // Reports the tally rejects are skipped and logged through Repeated.
    if (!tally_.Record(c.frame, c.top, c.bottom, c.horizontal1, c.horizontal2)) {
      log_.Repeated("crop out of range", "frame #" + std::to_string(c.frame) + " crop report out of range, dropped");
      continue;
    }
    LogReport(c, k, step);
    const auto chosen = tally_.Decide(s.media.Yish);
    // A crop that is not yet decided, or too large for the Xish by Yish frame, keeps the loop
    // going.
    if (!chosen || CropTooLarge(*chosen, s.media.Xish, s.media.Yish, 0)) continue;
    // One result per decoder window.
    enabled_ = false;
    // Each margin is scaled by k and rounded up to the crop step.
    s.autoCrop = AutoCropState::Found(CropText({RoundCropUp(chosen->h1, k, step), RoundCropUp(chosen->t, k, step),
                                                RoundCropUp(chosen->h2, k, step), RoundCropUp(chosen->b, k, step)}));
    // The session's crop is recomputed at once, so the caller can pass it to the engine when this
    // returns true.
    RecomputeCropAspect(s);
    return true;
  }
  // No report was accepted, so the wait advances as in the early return.
  if (!frames.empty() && enabled_ && !seeking) s.autoCrop.Advance();
  return false;
}

}  // namespace zir
