// One QApplication for all Qt tests. It is made when the tests run, not when they are only
// listed, so that listing needs no display.
#include <gtest/gtest.h>

#include <QApplication>
#include <QStandardPaths>
#include <memory>

namespace {

class QtEnvironment : public ::testing::Environment {
 public:
  // The window keeps settings between runs: the tests keep theirs apart from the user's.
  void SetUp() override {
    QStandardPaths::setTestModeEnabled(true);
    application_ = std::make_unique<QApplication>(argc_, argv_);
  }
  void TearDown() override { application_.reset(); }

 private:
  int argc_ = 1;
  char name_[16] = "vantrel_qt_test";
  char* argv_[2] = {name_, nullptr};
  std::unique_ptr<QApplication> application_;
};

[[maybe_unused]] ::testing::Environment* const kQtEnvironment =
    ::testing::AddGlobalTestEnvironment(new QtEnvironment);

}  // namespace
