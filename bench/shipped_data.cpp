#include "bench/shipped_data.h"

namespace tarn {

std::string shippedDataFile(const std::string& name) { return std::string(TARN_DATA_FOLDER) + "/" + name; }

}  // namespace tarn
