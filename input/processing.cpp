#include "input/c3d_stream.h"

namespace vantrel {

bool C3DStream::process(bool degrees, bool inches, float rate) {
  beginProcessing(degrees, inches, rate);
  if (!buildRecordLayout() || !decodeSamples()) {
    return false;
  }
  frameRate = processedFrameRate(trackerCode, frameRate, sensorCount);
  return true;
}

}  // namespace vantrel
