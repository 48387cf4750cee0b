// The seeded tests' blind mutator: a few random edits that keep most of a valid-looking seed, so that
// mutated inputs still reach deep into a parser. Deterministic for a given generator state.
#pragma once
#include <random>
#include <string>

namespace zir::fuzz {

inline std::string Mutate(std::mt19937& rng, std::string s) {
  std::uniform_int_distribution<int> op(0, 5), byte(0, 255);
  int steps = 1 + static_cast<int>(rng() % 8);
  for (int i = 0; i < steps; ++i) {
    size_t at = s.empty() ? 0 : rng() % (s.size() + 1);
    switch (op(rng)) {
      case 0: s.insert(at, 1, static_cast<char>(byte(rng))); break;
      case 1: if (!s.empty() && at < s.size()) s.erase(at, 1 + rng() % 4); break;
      case 2: if (at < s.size()) s[at] = static_cast<char>(byte(rng)); break;
      case 3: s.insert(at, std::string(1 + rng() % 300, "=;[]\r\n\x00x9.,/:@#"[rng() % 15])); break;
      case 4: s = s.substr(0, at); break;
      default: if (!s.empty()) s.insert(at, s.substr(rng() % s.size(), 1 + rng() % 16)); break;
    }
  }
  return s;
}

}  // namespace zir::fuzz
