#include "profiles/profile_store.h"

#include <algorithm>
#include <set>

#include "app/log.h"
#include "common/codepage.h"
#include "common/ini_file.h"
#include "common/text.h"
#include "common/translate.h"

namespace zir {

namespace {

// Declaration files and profiles are a few kilobytes. Anything far larger is not one of them, and
// checking every profile key against megabytes of text would stall the start-up.
constexpr int64_t kMaxFileBytes = 1 << 20;

bool LooksBinary(const std::string& bytes) { return bytes.find('\0') != std::string::npos; }

bool HasLine(const std::string& text, const std::string& wanted) {
  for (const std::string& line : SplitLines(text))
    if (line == wanted) return true;
  return false;
}

// A method name is a file name inside ProfileCfg\; a path cannot name one.
bool IsPlainFileName(const std::string& name) {
  if (name == "." || name == "..") return false;
  return name.find_first_of("\\/:*?\"<>|") == std::string::npos;
}

// A declared value as a profile gives it back once written: the INI reader drops the blanks and a pair of
// matching quotes around it, so a declared "2" is read as 2. Compared in its written form, such a value
// would never match and the profile would be rewritten at every check.
std::string AsProfileReadsIt(const std::string& value) {
  IniText written;
  written.Set("main", "k", value);
  return IniText(written.Bytes()).Get("main", "k").value_or("");
}

// Whether a declared key can be a key of a profile: written and read back, it must come back as itself.
// A key with "=" in it (or one that reads as a section header or a comment), or with a byte the code page
// does not define, would come back as another key, or as none, and the check would add it again at every
// start. `key` receives the key as the profile holds it.
bool ProfileCanHoldKey(const std::string& utf8Key, std::string& key) {
  bool lossy = false;
  Utf8ToAnsi(utf8Key, &lossy);
  if (lossy) return false;
  key = utf8Key;
  IniText written;
  written.Set("main", key, "1");
  const IniText back(written.Bytes());
  return back.Get("main", key) == std::optional<std::string>("1") && back.Keys("main").size() == 1;
}

}  // namespace

ProfileFolders ProgramProfileFolders(const std::string& programDir, const std::string& profilesDir) {
  ProfileFolders f;
  f.profileCfgDir = WithSlash(JoinPath(programDir, "ProfileCfg"));
  f.mvAllPath = JoinPath(JoinPath(programDir, "ProfileCfgAll"), "MVAll");
  f.profilesDir = WithSlash(profilesDir);
  f.seedDir = WithSlash(JoinPath(JoinPath(programDir, "Resources"), "Profiles"));
  return f;
}

ProfileNameParts ParseProfileName(const std::string& name) {
  ProfileNameParts parts;
  size_t x = name.find('x');
  std::string w = x == std::string::npos ? std::string() : name.substr(0, x);
  std::string rest = x == std::string::npos ? name : name.substr(x + 1);
  size_t at = rest.find('@');
  std::string h = at == std::string::npos ? rest : rest.substr(0, at);
  std::string f = at == std::string::npos ? std::string() : Trim(rest.substr(at + 1));
  parts.width = ParseDecimalLenient(w);
  parts.height = ParseDecimalLenient(h);
  parts.rate = ParseDecimalLenient(f);
  return parts;
}

std::string MakeProfileName(const std::string& width, const std::string& height, const std::string& rate) {
  return width + "x" + height + "@" + rate;
}

std::string MigratedProfileName(const std::string& name) {
  if (name.find('X') == std::string::npos || name.find('@') != std::string::npos) return {};
  size_t first = name.find('X');
  size_t second = name.find('X', first + 1);
  // A name with a single "X" holds no rate; renaming it would only invent an empty one.
  if (second == std::string::npos) return {};
  return MakeProfileName(Trim(name.substr(0, first)), Trim(name.substr(first + 1, second - first - 1)),
                         Trim(name.substr(second + 1)));
}

std::string MethodNameOf(const std::string& exMethod) { return exMethod.substr(0, exMethod.find('_')); }

std::vector<std::string> ListProfiles(FileSystem& fs, const std::string& profilesDir) {
  return fs.ListFiles(profilesDir);
}

std::string ReadProfileKey(FileSystem& fs, const std::string& profilesDir, const std::string& name,
                           const std::string& key, const std::string& def) {
  IniFile ini(fs, JoinPath(profilesDir, name));
  return ini.ReadString("main", key, def);
}

std::string ProfileSignature(FileSystem& fs, const std::string& profilePath) {
  static const char* const kKeys[] = {"ExMethod",    "ExMulti",      "ExAlgo",   "ExPel",
                                      "ExBlockSize", "ExSadml",      "ExBlend",  "ExDwnResize",
                                      "ExConvertFps", "ExRecalc",    "TypeDist", "Badsad"};
  std::string bytes;
  if (!fs.FileExists(profilePath) || !fs.ReadFile(profilePath, bytes)) return {};
  IniText ini(bytes);
  std::vector<std::string> values;
  for (const char* key : kKeys) values.push_back(ini.Get("main", key).value_or(""));
  return Join(values, " ");
}

// ---------------------------------------------------------------------------------------------------

// One method's declarations as UTF-8, whatever encoding the files and the profiles were saved in.
struct ProfileValidator::Declarations {
  bool exists = false;
  bool usable = false;
  struct Rule {
    std::string key, def;
    std::vector<std::string> allowed;
  };
  std::vector<Rule> rules;  // ExMethod first, then the method's parameters, then the common ones
  std::string text;         // both files joined: a key mentioned anywhere in it survives
  std::unordered_map<std::string, bool> mentioned;

  bool Mentions(const std::string& key) {
    auto it = mentioned.find(key);
    if (it != mentioned.end()) return it->second;
    bool found = text.find(key) != std::string::npos;
    mentioned.emplace(key, found);
    return found;
  }
};

ProfileValidator::ProfileValidator(FileSystem& fs, Log* log, std::string profileCfgDir, std::string mvAllPath,
                                   const Translator* tr)
    : fs_(fs), log_(log), tr_(tr), profileCfgDir_(std::move(profileCfgDir)), mvAllPath_(std::move(mvAllPath)) {}

ProfileValidator::~ProfileValidator() = default;

void ProfileValidator::Note(const char* text, const std::string& path) {
  if (log_) log_->Line((tr_ ? tr_->Tr(text) : std::string(text)) + ": " + path);
}

bool ProfileValidator::CommonText(std::string& bytes) {
  if (!commonLoaded_) {
    commonLoaded_ = true;
    std::string bytes;
    FileStamp st = fs_.Stamp(mvAllPath_);
    if (st.size > kMaxFileBytes) {  // judged by its size before a byte of it is read
      Note("Файл общих параметров профилей поврежден, профили не проверяются", mvAllPath_);
    } else if (st.size < 0 || !fs_.ReadFile(mvAllPath_, bytes)) {
      Note("Нет файла общих параметров профилей, профили не проверяются", mvAllPath_);
    } else {
      std::string text = TextFileToUtf8(bytes);
      if (LooksBinary(text) || Trim(text).empty()) {
        Note("Файл общих параметров профилей поврежден, профили не проверяются", mvAllPath_);
      } else {
        commonText_ = std::move(text);
        commonUsable_ = true;
      }
    }
  }
  bytes = commonText_;
  return commonUsable_;
}

ProfileValidator::Declarations& ProfileValidator::MethodDeclarations(const std::string& methodName) {
  std::unique_ptr<Declarations>& slot = methods_[ToLowerUtf8(methodName)];
  if (slot) return *slot;
  slot.reset(new Declarations);
  Declarations& d = *slot;
  std::string path = JoinPath(profileCfgDir_, methodName);
  d.exists = IsPlainFileName(methodName) && fs_.FileExists(path);
  std::string common;
  if (!d.exists || !CommonText(common)) return d;

  std::string bytes;
  FileStamp st = fs_.Stamp(path);
  if (st.size > kMaxFileBytes) {  // judged by its size before a byte of it is read
    Note("Файл метода поврежден, его профили не проверяются", path);
    return d;
  }
  if (st.size < 0 || !fs_.ReadFile(path, bytes)) {
    Note("Файл метода не прочитан, его профили не проверяются", path);
    return d;
  }
  std::string text = TextFileToUtf8(bytes);
  // A method file always has its header of ExMethod values and the "---" line; without them the file is
  // damaged, and repairing profiles against it would strip them or point them at no method at all.
  if (LooksBinary(text) || !HasLine(text, "---")) {
    Note("Файл метода поврежден, его профили не проверяются", path);
    return d;
  }
  std::vector<Parametr> table;
  LoadDeclarations(text, false, table);
  // The header lists this method's ExMethod values. A value of another method would send a repaired
  // profile to that method's file, or to none, and the next start would delete the profile.
  if (!table.empty()) {
    std::vector<std::string>& values = table[0].allowedValues;
    auto otherMethod = [&](const std::string& v) { return !EqualsNoCase(Trim(MethodNameOf(v)), methodName); };
    values.erase(std::remove_if(values.begin(), values.end(), otherMethod), values.end());
    table[0].defaultValue = values.empty() ? "" : values.back();
  }
  if (table.empty() || table[0].allowedValues.empty()) {
    Note("Файл метода поврежден, его профили не проверяются", path);
    return d;
  }
  LoadDeclarations(common, true, table);
  std::set<std::string> ruled;  // lower case, as profile keys compare
  for (const Parametr& p : table) {
    std::string key;
    if (!ProfileCanHoldKey(p.key, key)) {
      Note("Ключ объявления не может храниться в профиле и не проверяется", p.key);
      continue;
    }
    // The first declaration of a key is the one in force, as a lookup in the declarations finds it; a
    // second one with other values would undo the first one's repair at every check.
    if (!ruled.insert(ToLowerUtf8(p.key)).second) {
      Note("Ключ объявлен повторно, действует первое объявление", p.key);
      continue;
    }
    Declarations::Rule rule{key, AsProfileReadsIt(p.defaultValue), {}};
    for (const std::string& v : p.allowedValues)
      if (!v.empty()) rule.allowed.push_back(AsProfileReadsIt(v));
    d.rules.push_back(std::move(rule));
  }
  d.text = text + "\r\n" + common;
  d.usable = true;
  return d;
}

ProfileCheck ProfileValidator::Validate(const std::string& profilePath) {
  std::string bytes;
  FileStamp st = fs_.Stamp(profilePath);
  if (st.size < 0) return ProfileCheck::LeftAsIs;
  if (st.size > kMaxFileBytes || !fs_.ReadFile(profilePath, bytes)) {
    Note("Профиль не прочитан и не проверяется", profilePath);
    return ProfileCheck::LeftAsIs;
  }
  IniText ini(bytes);
  std::string exMethod = StripInterfaceTag(ini.Get("main", "ExMethod").value_or(""));
  std::string method = Trim(MethodNameOf(exMethod));
  if (!methodFolderChecked_) {
    methodFolderChecked_ = true;
    methodFolderExists_ = fs_.DirExists(profileCfgDir_);
  }
  // A file without a method (empty, not an INI file, no [main]) is not a profile we can judge; it is kept
  // as the user left it.
  if (method.empty()) {
    Note("В профиле нет ключа ExMethod, профиль не проверяется", profilePath);
    return ProfileCheck::LeftAsIs;
  }
  // Without the method folder the installation is broken, not the profiles.
  if (!methodFolderExists_) {
    Note("Нет папки методов, профили не проверяются", profileCfgDir_);
    return ProfileCheck::LeftAsIs;
  }
  Declarations& d = MethodDeclarations(method);
  if (!d.exists) {
    if (fs_.DeleteFile(profilePath)) return ProfileCheck::Deleted;
    return ProfileCheck::LeftAsIs;
  }
  if (!d.usable) return ProfileCheck::LeftAsIs;

  bool changed = false;
  // Keys no declaration file mentions, not even in a caption or a hint, are dropped. Only the keys of [main]
  // count: a key of another section is no profile parameter, and taking it for one removed the [main] key
  // of that name, which the declarations then wrote back with its default, at every check.
  for (const std::string& stored : ini.Keys("main")) {
    std::string key = Trim(StripInterfaceTag(stored));
    if (key.empty() || EqualsNoCase(key, "ExMethod")) continue;
    if (d.Mentions(key)) continue;
    if (ini.Get("main", key)) {
      ini.Remove("main", key);
      changed = true;
    }
  }
  // Missing keys and values outside the allowed list get the declared default.
  for (const Declarations::Rule& rule : d.rules) {
    std::optional<std::string> raw = ini.Get("main", rule.key);
    if (raw) {
      std::string value = StripInterfaceTag(*raw);
      bool allowed = false;
      for (const std::string& a : rule.allowed) allowed = allowed || a == value;
      if (allowed || *raw == rule.def) continue;
    }
    ini.Set("main", rule.key, rule.def);
    changed = true;
  }
  if (!changed) return ProfileCheck::Unchanged;
  if (!fs_.ReplaceFile(profilePath, ini.Bytes())) {
    Note("Исправленный профиль не записан", profilePath);
    return ProfileCheck::LeftAsIs;
  }
  return ProfileCheck::Repaired;
}

ProfileCheck ValidateProfile(FileSystem& fs, Log* log, const std::string& profileCfgDir,
                             const std::string& mvAllPath, const std::string& profilePath,
                             const Translator* tr) {
  ProfileValidator v(fs, log, profileCfgDir, mvAllPath, tr);
  return v.Validate(profilePath);
}

ProfileFolderResult PrepareProfileFolder(FileSystem& fs, Log& log, const std::string& profileCfgDir,
                                         const std::string& profilesDir, const Translator* tr) {
  ProfileFolders folders = ProgramProfileFolders(ParentDir(profileCfgDir), profilesDir);
  folders.profileCfgDir = WithSlash(profileCfgDir);
  return PrepareProfileFolder(fs, log, folders, tr);
}

ProfileFolderResult PrepareProfileFolder(FileSystem& fs, Log& log, const ProfileFolders& folders,
                                         const Translator* tr) {
  ProfileFolderResult r;
  const std::string& dir = folders.profilesDir;

  for (const std::string& name : fs.ListFiles(dir)) {
    std::string renamed = MigratedProfileName(name);
    if (renamed.empty()) continue;
    std::string from = JoinPath(dir, name), to = JoinPath(dir, renamed);
    if (fs.FileExists(to) || !fs.CopyFile(from, to, true)) continue;
    if (fs.DeleteFile(from)) {
      ++r.renamed;
    } else {
      fs.DeleteFile(to);  // the old name stays; no second copy of the profile
    }
  }

  ProfileValidator validator(fs, &log, folders.profileCfgDir, folders.mvAllPath, tr);
  for (const std::string& name : fs.ListFiles(dir)) {
    switch (validator.Validate(JoinPath(dir, name))) {
      case ProfileCheck::Unchanged: break;
      case ProfileCheck::Repaired: ++r.repaired; break;
      case ProfileCheck::Deleted: ++r.deleted; break;
      case ProfileCheck::LeftAsIs: ++r.leftAsIs; break;
    }
  }

  if (fs.ListFiles(dir).empty()) {
    for (const std::string& name : fs.ListFiles(folders.seedDir)) {
      std::string to = JoinPath(dir, name);
      if (!fs.FileExists(to) && fs.CopyFile(JoinPath(folders.seedDir, name), to, true)) ++r.seeded;
    }
  }

  r.profiles = fs.ListFiles(dir);
  return r;
}

// ---------------------------------------------------------------------------------------------------

std::vector<MenuItm> BuildParameterRows(FileSystem& fs, const ProfileFolders& folders,
                                        const std::string& profileName, int defInterface) {
  std::vector<MenuItm> rows;
  std::string profileBytes;
  fs.ReadFile(JoinPath(folders.profilesDir, profileName), profileBytes);
  IniText profile(profileBytes);
  auto valueOf = [&](const std::string& key) -> std::optional<std::string> {
    auto v = profile.Get("main", key);
    if (!v) return std::nullopt;
    return StripInterfaceTag(*v);
  };
  std::string exMethod = valueOf("ExMethod").value_or("");

  auto readText = [&](const std::string& path, std::string& text) {
    std::string bytes;
    FileStamp st = fs.Stamp(path);
    if (st.size < 0 || st.size > kMaxFileBytes || !fs.ReadFile(path, bytes)) return false;
    text = TextFileToUtf8(bytes);
    return !LooksBinary(text);
  };

  // The method choices: every method file's header.
  for (const std::string& file : fs.ListFiles(folders.profileCfgDir)) {
    std::string text;
    if (!readText(JoinPath(folders.profileCfgDir, file), text) || !HasLine(text, "---")) continue;
    for (const std::string& line : SplitLines(text)) {
      if (line == "---") break;
      if (Trim(line).empty()) continue;
      MenuItm row = ParseDeclarationLine(line, defInterface);
      row.state = StripInterfaceTag(row.name) == exMethod && !exMethod.empty() ? "default" : "";
      rows.push_back(row);
    }
  }
  MenuItm separator;
  separator.name = "---";
  rows.push_back(separator);

  // The parameters of the profile's method, then the common ones.
  auto addParameters = [&](const std::string& text, bool afterSeparatorOnly) {
    bool inParameters = !afterSeparatorOnly;
    std::string current;
    for (const std::string& line : SplitLines(text)) {
      if (line == "---") { inParameters = true; continue; }
      if (!inParameters || Trim(line).empty()) continue;
      MenuItm row = ParseDeclarationLine(line, defInterface);
      if (row.isValueRow) {
        auto held = valueOf(current);
        row.state = held && *held == Trim(StripInterfaceTag(row.name)) ? "default" : "";
      } else {
        current = Trim(StripInterfaceTag(row.name));
        if (!row.state.empty()) {  // a switch
          auto held = valueOf(current);
          bool on = held ? ParseIntLenient(*held) != 0 : row.state.find("false") == std::string::npos;
          row.state = on ? "true" : "false";
        }
      }
      rows.push_back(row);
    }
  };
  std::string method = Trim(MethodNameOf(exMethod)), text;
  if (!method.empty() && IsPlainFileName(method) && readText(JoinPath(folders.profileCfgDir, method), text))
    addParameters(text, true);
  if (readText(folders.mvAllPath, text)) addParameters(text, false);
  return rows;
}

}  // namespace zir
