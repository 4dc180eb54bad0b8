// A .tmot recording opened into the converter with the settings it stores.
#pragma once

#include <cstdint>

#include "conversion/legacy/c3d_stream.h"

namespace vantrel {

// Loads the recording's record stream and settings into the converter. Returns false, leaving
// the converter untouched, when the framing is wrong or a setting lies outside the file.
bool readTmotSettings(C3DStream& converter, const std::uint8_t* file, std::uint64_t size);

// Opens a .tmot recording as its own settings say: reads them, then processes the stream under
// the stored unit and frame rate. NoSettings or processing's outcome when either step fails;
// settings that were read stay loaded.
Outcome openWithStoredSettings(C3DStream& converter, const std::uint8_t* file, std::uint64_t size);

}  // namespace vantrel
