// What the MVTools2 form of a profile costs, and the lighter work chosen before a video plays when the
// machine could not keep the rate with it.
//
// With no interpolation module in Plugins\ the generator writes an MVTools2 chain (MSuper, two MAnalyse,
// optionally MRecalculate, then MFlowFps or MBlockFps). Its processor time per source frame is modelled
// as a sum of terms in the frame area, the block count, pel, the search and the number of frames made
// between two source frames, with coefficients fitted from the real engine (bench/mvtools_cost_bench)
// on a machine whose quick-test mark is `kMvCostReferenceMark`; another machine's time scales by the ratio
// of the marks. AviSynth+ runs the chain on several threads with Prefetch, which the model counts too.
#pragma once
#include <array>
#include <string>
#include <vector>

namespace zir {

// The chain as it reaches MVTools2.
struct MvForm {
  bool blocks = false;  // MBlockFps (frames of whole blocks) instead of MFlowFps (frames from the flow)
  int block = 16;       // the square block side after it was fitted to the frame
  int pel = 2;          // 1, 2 or 4
  int search = 4;       // MVTools2's search type: 3 exhaustive, 4 hexagon, 5 multi-hexagon
  int radius = 2;       // searchparam
  bool recalc = false;  // the profile asks for MRecalculate on half-size blocks (done on blocks of 16 and up)
  int width = 0, height = 0;  // the frame entering MSuper (after crop, DropEven and resize)
  int num = 1, den = 1;       // frames out per frame in, in lowest terms (after DropEven)
};

// The profile's keys the form depends on (values as in the profile, interface tags removed).
struct MvProfileKeys {
  std::string method = "ZirFlow2_Std";  // ExMethod
  std::string algo;                     // ExAlgo
  std::string blockSize = "16";         // ExBlockSize: "16" or "16x8"
  std::string pel = "2";                // ExPel
  std::string search = "2";             // ExSearch
  std::string radius = "2p";            // ExRad
  std::string recalc = "false";         // ExRecalc
};

// The profile's MVTools2 keys, each read by key(name, default) from wherever the profile is held.
template <typename KeyReader>
MvProfileKeys MvProfileKeysOf(KeyReader key) {
  MvProfileKeys k;
  k.method = key("ExMethod", "");
  k.algo = key("ExAlgo", "");
  k.blockSize = key("ExBlockSize", "16");
  k.pel = key("ExPel", "2");
  k.search = key("ExSearch", "2");
  k.radius = key("ExRad", "2p");
  k.recalc = key("ExRecalc", "false");
  return k;
}

// Whether the chain refines its vectors: asked for, and blocks large enough to halve.
inline bool Refines(const MvForm& f) { return f.recalc && f.block >= 16; }

// MVTools2's search type for the profile's ExSearch: 2 hexagon, 3 multi-hexagon, 4 exhaustive; other
// values (below 1) let the block size choose: large blocks afford the wider multi-hexagon.
int MvSearchType(int exSearch, int block);

// The profile's block as MVTools2 can use it on a frame of frameW x frameH: square, of the smaller side,
// at least 8, halved until the frame holds four of them each way. False when the frame is too small for
// four 8x8 blocks each way.
bool FitMvBlock(int frameW, int frameH, int& bw, int& bh);

// The fast profiles: the block method (ExMethod *_ByBlock) or the fast shader (ExAlgo 11).
bool IsBlockProfile(const std::string& method, const std::string& algo);

// The file of the interpolation module a method uses: ZirFlow2_GPU -> zirflow2.dll. Without it in the
// program folder's Plugins\ the generator writes the MVTools2 chain.
std::string InterpolationModuleFile(const std::string& method);

// The form the generator writes for the profile on a frame of width x height at num/den (lowest terms).
MvForm MvFormOf(const MvProfileKeys& keys, int width, int height, int num, int den);

// The model's terms for a form, each in seconds per source frame once multiplied by its coefficient.
constexpr int kMvCostTerms = 9;
std::array<double, kMvCostTerms> MvCostTermsOf(const MvForm& form);
// Short names of the terms, for the fit's report.
const std::array<const char*, kMvCostTerms>& MvCostTermNames();

// The quick-test mark (CPU_mark: the manager's 32-bit benchmark library) of the machine the coefficients were
// fitted on, with a processor to itself. The same test built natively for 64 bits, which the native
// benchmarks run beside the native engine, reads kMvCostReferenceNativeMark there: the 32-bit build does
// without the vector instructions.
constexpr int kMvCostReferenceMark = 1240;
constexpr int kMvCostReferenceNativeMark = 7500;
// A mark of the native test in the scale of CPU_mark.
inline int ManagerMarkOfNative(int nativeMark) {
  return static_cast<int>(static_cast<long long>(nativeMark) * kMvCostReferenceMark / kMvCostReferenceNativeMark);
}

// Processor seconds per source frame on a machine of `cpuMark` (0 or less: the reference machine).
double MvSecondsPerSourceFrame(const MvForm& form, int cpuMark);

// The output rate the machine can make with the form, from `sourceFps` frames in: one thread, or the
// chain on `threads` engine threads (AviSynth+ Prefetch) over `processors` logical processors.
struct MvRunner {
  int cpuMark = 0;
  int threads = 1;       // Prefetch(threads); 1: none
  int processors = 1;    // logical processors of the machine
};
// How many times one thread's rate Prefetch gives on this runner.
double MvPrefetchGain(const MvRunner& runner);
double MvExpectedOutputRate(const MvForm& form, const MvRunner& runner);

// The MVTools2 parts of a lighter set-up that the generator takes instead of the profile's (the frame
// size and the ratio are the manager's own ExDwnResize and ExMulti, published as ResWidth/ResHeight and
// num/den).
struct MvLighter {
  int block = 0;        // 0: the profile's
  int pel = 0;          // 0: the profile's
  bool blocks = false;  // MBlockFps instead of the profile's MFlowFps
  bool Any() const { return block > 0 || pel > 0 || blocks; }
  bool operator==(const MvLighter& o) const { return block == o.block && pel == o.pel && blocks == o.blocks; }
};
MvForm WithLighter(MvForm form, const MvLighter& lighter);

// The lighter steps of the MVTools2 form itself, lightest last, in the order a viewer minds least: larger
// blocks and a coarser pel, then frames of whole blocks instead of the flow. Each step keeps the ones
// before it.
std::vector<MvLighter> MvFormSteps(const MvForm& form);

}  // namespace zir
