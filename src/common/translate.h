#pragma once
#include <string>

namespace zir {

// Every Russian text is passed through this before it is shown or logged. The language module provides
// the real table; Identity leaves texts as they are (no language file loaded yet).
class Translator {
 public:
  virtual ~Translator() = default;
  virtual std::string Tr(const std::string& russian) const = 0;
};

class IdentityTranslator : public Translator {
 public:
  std::string Tr(const std::string& russian) const override { return russian; }
};

}  // namespace zir
