// Test main for a real console. Standard output is the console the tests
// draw on and read back, so the report goes to standard error: a line of
// report written in the middle of a test would land on the board.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

using ::testing::TestInfo;
using ::testing::TestPartResult;
using ::testing::UnitTest;

// The form "Suite.test", which gtest's own filter option also takes, so a name from the summary
// can be run again as it stands.
std::string naam(const TestInfo& t) { return std::string(t.test_suite_name()) + "." + t.name(); }

// Prints as the events come in, and keeps the names of skipped and failed tests so that the end of
// the run can list them together.
class StderrReport : public ::testing::EmptyTestEventListener {
 public:
  void OnTestStart(const TestInfo& t) override {
    std::fprintf(stderr, "[ RUN      ] %s\n", naam(t).c_str());
  }

  // Parts that succeed arrive here too and print nothing. A result without a source file has a
  // null file name, which "?" replaces, since %s must not get a null pointer.
  void OnTestPartResult(const TestPartResult& r) override {
    if (r.skipped()) {
      std::fprintf(stderr, "%s:%d: Skipped\n%s\n", r.file_name() ? r.file_name() : "?",
                   r.line_number(), r.message());
    } else if (r.failed()) {
      std::fprintf(stderr, "%s:%d: Failure\n%s\n", r.file_name() ? r.file_name() : "?",
                   r.line_number(), r.message());
    }
  }

  // gtest's Skipped() is false once any part of the test has failed, so a test that did both is
  // reported as failed and enters one list only.
  void OnTestEnd(const TestInfo& t) override {
    const char* uitslag = t.result()->Skipped()  ? "[  SKIPPED ]"
                          : t.result()->Failed() ? "[  FAILED  ]"
                                                 : "[       OK ]";
    std::fprintf(stderr, "%s %s (%lld ms)\n", uitslag, naam(t).c_str(),
                 static_cast<long long>(t.result()->elapsed_time()));
    if (t.result()->Skipped()) overgeslagen_.push_back(naam(t));
    if (t.result()->Failed()) gefaald_.push_back(naam(t));
  }

  void OnTestProgramEnd(const UnitTest& u) override {
    std::fprintf(stderr, "[==========] %d tests ran (%lld ms)\n", u.test_to_run_count(),
                 static_cast<long long>(u.elapsed_time()));
    std::fprintf(stderr, "[  PASSED  ] %d\n", u.successful_test_count());
    for (const std::string& n : overgeslagen_) std::fprintf(stderr, "[  SKIPPED ] %s\n", n.c_str());
    for (const std::string& n : gefaald_) std::fprintf(stderr, "[  FAILED  ] %s\n", n.c_str());
  }

 private:
  std::vector<std::string> overgeslagen_;
  std::vector<std::string> gefaald_;
};

}  // namespace

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  ::testing::TestEventListeners& luisteraars = ::testing::UnitTest::GetInstance()->listeners();
  // Release hands the default printer back to the caller, so it is deleted here; left in the list
  // it would go on writing to standard output.
  delete luisteraars.Release(luisteraars.default_result_printer());
  // The list takes ownership of the new listener: gtest deletes it.
  luisteraars.Append(new StderrReport);
  return RUN_ALL_TESTS();
}
