#include "platform/memory_filesystem.h"

#include <gtest/gtest.h>

namespace zir {
namespace {

// The fake must behave like Windows where the manager's rules depend on it.
TEST(MemoryFileSystem, WindowsLikeSemantics) {
  MemoryFileSystem fs;
  fs.AddDir("C:\\root");
  EXPECT_FALSE(fs.CreateDir("C:\\root\\a\\b"));  // single level only
  EXPECT_TRUE(fs.CreateDir("C:\\root\\a"));
  EXPECT_TRUE(fs.WriteFile("C:\\root\\a\\File.TXT", "x"));
  EXPECT_TRUE(fs.FileExists("c:\\ROOT\\A\\file.txt"));
  EXPECT_FALSE(fs.CopyFile("C:\\root\\a\\file.txt", "C:\\root\\a\\FILE.txt", true));
  EXPECT_EQ(fs.ListFiles("C:\\root\\a"), std::vector<std::string>{"File.TXT"});
  EXPECT_EQ(fs.ListDirs("C:\\root"), std::vector<std::string>{"a"});
  EXPECT_FALSE(fs.WriteFile("C:\\nowhere\\x", "x"));
  EXPECT_TRUE(fs.DeleteTree("C:\\root\\a"));
  EXPECT_FALSE(fs.FileExists("C:\\root\\a\\file.txt"));
}

}  // namespace
}  // namespace zir
