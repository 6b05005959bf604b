// PLACEHOLDER: replaced by the opening-book loader.
#include "engine/data/data.h"

namespace tarn {

BookNode bookRoot;

void loadOpeningBook(char*) {}

}  // namespace tarn
