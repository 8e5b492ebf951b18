// The rule of the error boxes: never stacked, waiting in order, a text open or waiting not shown
// again; each step of a sequence with what it gives to show.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "forms/ErrorBoxes.h"

namespace {

struct TStep {
  const char* Post;  // an error with this text; nullptr: the open box is closed
  std::optional<std::string> Shown;
};

void RunSteps(const std::vector<TStep>& steps) {
  TErrorBoxes boxes;
  int n = 0;
  for (const TStep& step : steps) {
    SCOPED_TRACE(::testing::Message() << "step " << ++n << (step.Post ? ": post " : ": close ")
                                      << (step.Post ? step.Post : ""));
    EXPECT_EQ(step.Post ? boxes.Post(step.Post) : boxes.Closed(), step.Shown);
  }
}

TEST(ErrorBoxes, AnErrorIsShownAtOnceWhenNoBoxIsOpen) {
  RunSteps({{"a", "a"}, {nullptr, std::nullopt}, {"b", "b"}, {nullptr, std::nullopt}, {"a", "a"}});
}

TEST(ErrorBoxes, ErrorsRaisedWhileABoxIsOpenWaitInOrder) {
  RunSteps(
      {{"a", "a"}, {"b", {}}, {"c", {}}, {nullptr, "b"}, {"d", {}}, {nullptr, "c"}, {nullptr, "d"}, {nullptr, {}}});
}

TEST(ErrorBoxes, ATextOpenOrWaitingIsNotShownAgain) {
  RunSteps({{"tick", "tick"},
            {"tick", {}},
            {"other", {}},
            {"tick", {}},
            {"other", {}},
            {nullptr, "other"},
            {"tick", {}},
            {nullptr, "tick"},
            {nullptr, {}}});
}

}  // namespace
