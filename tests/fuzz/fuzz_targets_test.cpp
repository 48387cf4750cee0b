// The fuzz targets inside the ordinary test run: every seed and every kept finding goes through its target
// again (a fixed finding must stay fixed), and each target gets seeded mutations of its own seeds, a blind
// but cheap net for the properties between two `./zir fuzz` runs.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <sstream>

#include "fuzz_target.h"
#include "mutate.h"

namespace zir::fuzz {

void Broken(const char* condition, const char* file, int line) {
  std::ostringstream what;
  what << condition << " (" << file << ":" << line << ")";
  throw PropertyBroken{what.str()};
}

namespace {

namespace fs = std::filesystem;

struct Sample {
  std::string name;
  std::string bytes;
};

// The files of tests/fuzz/<kind>/<target>/ in name order (the order of a directory listing is not fixed).
std::vector<Sample> SamplesOf(const std::string& kind, const std::string& target) {
  std::vector<Sample> out;
  const fs::path dir = fs::path(ZIR_FUZZ_DIR) / kind / target;
  if (!fs::is_directory(dir)) return out;
  for (const auto& entry : fs::directory_iterator(dir)) {
    if (!entry.is_regular_file()) continue;
    std::ifstream in(entry.path(), std::ios::binary);
    out.push_back({kind + "/" + target + "/" + entry.path().filename().string(),
                   std::string(std::istreambuf_iterator<char>(in), {})});
  }
  std::sort(out.begin(), out.end(), [](const Sample& a, const Sample& b) { return a.name < b.name; });
  return out;
}

// Runs one input; a broken property or an escaped exception fails the test with the input's name. The
// input is written to fuzz-failure-<target> in the working folder, ready to be kept in regressions/.
void RunOne(const Target& t, const std::string& label, const std::string& bytes) {
  std::string failure;
  try {
    t.run(bytes);
  } catch (const PropertyBroken& e) {
    failure = e.what;
  } catch (const std::exception& e) {
    failure = std::string("exception ") + e.what();
  }
  if (failure.empty()) return;
  const fs::path kept = fs::absolute("fuzz-failure-" + t.name);
  std::ofstream(kept, std::ios::binary) << bytes;
  ADD_FAILURE() << t.name << " on " << label << ": " << failure << "; input in " << kept.string();
}

TEST(FuzzTargets, EveryTargetHasSeeds) {
  ASSERT_FALSE(Targets().empty());
  for (const Target& t : Targets())
    EXPECT_FALSE(SamplesOf("corpus", t.name).empty()) << "no seeds in tests/fuzz/corpus/" << t.name;
}

TEST(FuzzTargets, SeedsAndKeptFindingsHold) {
  for (const Target& t : Targets())
    for (const char* kind : {"corpus", "regressions"})
      for (const Sample& s : SamplesOf(kind, t.name)) RunOne(t, s.name, s.bytes);
}

TEST(FuzzTargets, SeededMutationsHold) {
  for (const Target& t : Targets()) {
    std::vector<Sample> seeds = SamplesOf("corpus", t.name);
    if (seeds.empty()) continue;
    std::mt19937 rng(20261213);
    for (int i = 0; i < 1500; ++i) {
      const Sample& seed = seeds[rng() % seeds.size()];
      const std::string input = Mutate(rng, seed.bytes);
      RunOne(t, "mutation " + std::to_string(i) + " of " + seed.name, input);
      if (::testing::Test::HasFailure()) return;  // one input to look at is enough
    }
  }
}

}  // namespace
}  // namespace zir::fuzz
