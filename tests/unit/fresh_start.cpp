// Every test starts from the file names a start-up with all its files present leaves, whatever an
// earlier test in the same process did: a run of the whole engine in the test folder, which holds
// no data files, marks the book "Corrupt" and so turns the book off for every later game.
#include <gtest/gtest.h>

#include "engine/data/data.h"
#include "engine/front/front.h"
#include "engine/text/text.h"

namespace {

class FreshFileNames : public ::testing::EmptyTestEventListener {
    void OnTestStart(const ::testing::TestInfo&) override {
        tarn::copyBounded(tarn::DefaultPieceFileName, tarn::pieceFileName);
        tarn::copyBounded(tarn::DefaultBookFileName, tarn::bookFileName);
    }
};

const bool registered = [] {
    ::testing::UnitTest::GetInstance()->listeners().Append(new FreshFileNames);
    return true;
}();

}  // namespace
