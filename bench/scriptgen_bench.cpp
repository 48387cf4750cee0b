// The script generator's own work, natively: reading the media parameters, the settings and the profile,
// building the script and writing it, over the in-memory file system. Prints the mean time of one run.
//   ./zir bench scriptgen_bench [runs]
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/memory_filesystem.h"
#include "scriptgen/script_gen.h"

int main(int argc, char** argv) {
  // Runs come from the first argument, with 2000 by default.
  const int runs = argc > 1 ? std::atoi(argv[1]) : 2000;
  // Ends in a backslash because file names are appended to it directly.
  const std::string root = "C:\\R\\";
  zir::MemoryFileSystem fs;
  // The folders are created before the files that go into them.
  for (const char* d : {"C:\\R", "C:\\R\\Settings", "C:\\R\\Profiles", "C:\\R\\AVS", "C:\\P", "C:\\P\\Plugins"})
    fs.AddDir(d);
  fs.AddFile(root + "Settings\\MediaInfo.ini",
             "[main]\r\nFileName=a.mkv\r\nFilePath=C:\\V\r\nXish=1920\r\nYish=1080\r\nAutoCrop=\r\n"
             "CropParams=0:140:0:140\r\nCBHWidth=1920\r\nCBHHeight=800\r\nResWidth=1280\r\nResHeight=536\r\n"
             "WithZuvadavovadWidth=1280\r\nWithZuvadavovadHeight=720\r\nFPS=23.976\r\nnum=5\r\nden=2\r\n"
             "frameorder=\r\nFres=59.94\r\nExAspect=5625\r\nNewAspect=5625\r\nMonWidth=1920\r\nMonHeight=1080\r\n"
             "MonFreq=60\r\nMonFreqD3D=60\r\nOptProfile=1920x1080@23.976\r\nLightsZoom=0");
  fs.AddFile(root + "Settings\\settings.ini", "[main]\r\nExThreads=0\r\nzir_libflowgpu=0\r\n");
  fs.AddFile(root + "Settings\\ZIRMgr.ini", "[main]\r\nDropEven=0\r\n");
  fs.AddFile(root + "Profiles\\1920x1080@23.976",
             "[main]\r\nExMethod=ZirFlow2_Std\r\nExAlgo=13\r\nEx1m=3\r\nExBlend=true\r\nExml=100\r\nExSadml=0\r\n"
             "ExSadgamma=1\r\nExSATD=0\r\nExRad=2p\r\nExBlockSize=16\r\nExSearch=2\r\nExRadPel=1\r\nExPel=2\r\n"
             "Badsad=2000:24\r\nExMulti=MON\r\nExDwnResize=w1280\r\nExConvertFps=0\r\nExRecalc=true\r\nTypeDist=0\r\n");
  zir::gen::Request req;
  std::string error;
  // Parsed once, before the clock starts, so only generation is timed.
  zir::gen::ParseRequest({"play", root, "avs", "x86"}, req, error);
  const auto t0 = std::chrono::steady_clock::now();
  for (int i = 0; i < runs; ++i) {
    // Any failed generation stops the bench with exit 1 instead of reporting a time.
    if (!zir::gen::Generate(fs, req, "C:\\P\\", 8).ok) {
      std::fprintf(stderr, "generation failed\n");
      return 1;
    }
  }
  // Mean per run in microseconds: total time divided by runs. For example, 2000 runs in 1 s give
  // 500 us.
  const double us = std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - t0).count() / runs;
  std::printf("zirgen rules, native: %.1f us per run (%d runs)\n", us, runs);
  return 0;
}
