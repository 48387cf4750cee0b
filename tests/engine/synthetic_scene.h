// A synthetic video of known motion for the real engine: a textured object moving in a straight line over
// a textured, still background. The object alone carries a strong chroma (U far above grey), so that it
// can be found in any frame the engine makes, wherever the script cropped, scaled or framed it: the pixels
// of full object chroma give its area and centre, the pixels of about half that chroma give away a blend
// (two half-bright copies where one whole object belongs).
#pragma once
#include <cstdint>
#include <vector>

namespace zir::enginetest {

struct SceneSpec {
  int width = 320, height = 240;      // even: 4:2:0 frames
  unsigned fpsNum = 24000, fpsDen = 1001;
  int frames = 12;
  int objectW = 48, objectH = 48;     // even
  int x0 = 16, y0 = 16;               // the object's top-left corner in frame 0 (even)
  int vx = 12, vy = 4;                // its motion in pixels per source frame (even)
};

// The object's centre at source time t (in source frames; fractional between them).
struct Point {
  double x = 0, y = 0;
};
Point ObjectCentreAt(const SceneSpec& s, double t);

class Scene {
 public:
  explicit Scene(const SceneSpec& shape);
  const SceneSpec& shape() const { return spec_; }
  // Paints source frame n (0-based, clamped to the clip) into the three planes of a 4:2:0 frame.
  void Paint(int n, uint8_t* y, int pitchY, uint8_t* u, int pitchU, uint8_t* v, int pitchV) const;

  static constexpr int kGrey = 128;
  static constexpr int kObjectU = 216, kObjectV = 72;

 private:
  SceneSpec spec_;
  std::vector<uint8_t> backY_, backU_, objectY_;
};

// What a frame shows of the object, in luma pixels of that frame.
struct ObjectSighting {
  bool found = false;
  double cx = 0, cy = 0;  // centre of the pixels of full object chroma
  double area = 0;        // their area in luma pixels
  double halfArea = 0;    // the area of pixels at about half the object's chroma (a blend's copies)
};
struct PlaneView;
ObjectSighting FindObject(const PlaneView& u, int lumaWidth, int lumaHeight);

}  // namespace zir::enginetest
