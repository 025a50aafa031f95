// What a test run tells its ScreenMeaning: readable texts, the questions with
// their numbers and options as each screen is drawn, and the result.
#include "testrunner/screen_meaning.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "codepage/cp866.h"
#include "editions/bank.h"
#include "editions/editions.h"
#include "pedtest/edition.h"
#include "testing/harness.h"
#include "testrunner/test_run.h"
#include "testrunner/texts.h"

namespace urok::testing {
namespace {

using namespace urok::literals;

TEST(ReadableText, ReadsTheScreensTextsAsUkrainian) {
  const struct {
    std::string_view cp866;
    const char* readable;
  } cases[] = {
      // The Latin I inside a Cyrillic word, and the trailing blank.
      {runner_texts::kSurnamePrompt, "ВАШЕ ПРІЗВИЩЕ"},
      // Letter-spaced words close up; the dash stays a word of its own.
      {runner_texts::kHeadingText, "Питання -"},
      {runner_texts::kOptionsTitle, "Варіанти відповідей"},
      {runner_texts::kEnterLine, "Для продовження натисніть <Enter>"},
      {"    К о н т р о л ь н и й   т е с т"_cp, "Контрольний тест"},
      {"Т е х н о л о г i я"_cp, "Технологія"},
      // A spaced word between ordinary ones, with the lone i in it.
      {"1   б i т   дорiвнює ..."_cp, "1 біт дорівнює ..."},
      // The lone lowercase i is the word "і"; a lone capital I is a numeral.
      {"навчання i виховання"_cp, "навчання і виховання"},
      {"                      I семестр 2004-2005 н/р"_cp, "I семестр 2004-2005 н/р"},
      {"Загальноосвiтня школа I-III ступеня N57"_cp, "Загальноосвітня школа I-III ступеня N57"},
      {"                             IНФОРМАТИКА"_cp, "ІНФОРМАТИКА"},
      // Latin words keep their Latin i; two single letters are no spaced word.
      {"Windows i Linux"_cp, "Windows і Linux"},
      {"x = a + b"_cp, "x = a + b"},
      {"в 2 i 3"_cp, "в 2 і 3"},
  };
  for (const auto& c : cases) EXPECT_EQ(ReadableText(c.cp866), c.readable) << cp866::ToUtf8(c.cp866);
}

TEST(ReadableText, JoinsWordsBrokenAtALineEnd) {
  const struct {
    std::vector<std::string_view> lines;
    const char* joined;
  } cases[] = {
      {{"методи, способи, при-"_cp, "йоми, форми"_cp}, "методи, способи, прийоми, форми"},
      {{"процесу,тобто функцiонування навчаль-"_cp, "ного процесу"_cp}, "процесу,тобто функціонування навчального процесу"},
      // A compound keeps its hyphen.
      {{"змiстовно якiсна, варiативно-"_cp, "орiєнтованi сторони"_cp}, "змістовно якісна, варіативно-орієнтовані сторони"},
      // A break inside one line, as the screens have it.
      {{"при вiдповiдних технiч- них засобах"_cp}, "при відповідних технічних засобах"},
      // A dash between words, a range, and a capital after a hyphen stay.
      {{"... - це загальна"_cp, "2004-2005 н/р"_cp, "вiрус-"_cp, "Антивiрус"_cp}, "... - це загальна 2004-2005 н/р вірус- Антивірус"},
  };
  for (const auto& c : cases) EXPECT_EQ(ReadableLines(c.lines), c.joined);
}

// Whether a Latin i stands next to a Cyrillic letter in `utf8`.
bool LatinINextToCyrillic(const std::string& utf8) {
  std::u32string text;
  for (std::size_t i = 0; i < utf8.size();) text.push_back(cp866::DecodeUtf8(utf8, i).value_or(U'?'));
  const auto cyrillic = [](char32_t c) { return c >= 0x0400 && c <= 0x04FF; };
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != U'i' && text[i] != U'I') continue;
    if ((i > 0 && cyrillic(text[i - 1])) || (i + 1 < text.size() && cyrillic(text[i + 1]))) return true;
  }
  return false;
}

// Everything a run tells, in order.
class Recorded final : public ScreenMeaning {
 public:
  explicit Recorded(const RecordingDevice& device) : device_(device) {}
  void Title(const std::string& title) override { events.push_back("title " + title); }
  void Prompt(const std::string& prompt) override { events.push_back("prompt " + prompt); }
  void Question(const QuestionMeaning& question) override {
    events.push_back("question " + std::to_string(question.number));
    questions.push_back(question);
    waits_before.push_back(device_.waits().size());
  }
  void Result(const ResultMeaning& result) override {
    events.push_back("result");
    results.push_back(result);
  }

  std::vector<std::string> events;
  std::vector<QuestionMeaning> questions;
  std::vector<std::size_t> waits_before;  // the screens that had waited when a question was told
  std::vector<ResultMeaning> results;

 private:
  const RecordingDevice& device_;
};

TEST(ScreenMeaningOfARun, InformaticsTestTellsEachQuestionAndTheResult) {
  const Edition& edition = editions::EditionOf("infotest_a");
  Harness h;
  Recorded told(h.device);
  TypeLines(h.device, {"Petrenko", ""});
  // The first ten right, the rest wrong.
  for (std::size_t i = 0; i < edition.ask_order.size(); ++i) {
    const int correct = edition.ask_order[i]->correct;
    h.device.TypeLine(std::to_string(i < 10 ? correct : correct % 4 + 1));
  }
  h.device.TypeLine("");
  ASSERT_EQ(ExitCodeOf([&] { RunInformaticsTest(h.screen, edition, nullptr, &told); }), 0);

  ASSERT_GE(told.events.size(), 4u);
  EXPECT_EQ(told.events[0], "prompt ВАШЕ ПРІЗВИЩЕ");
  EXPECT_EQ(told.events[1], "title Контрольний тест I семестр 2004-2005 н/р ІНФОРМАТИКА");
  EXPECT_EQ(told.events[2], "prompt Для продовження натисніть <Enter>");
  ASSERT_EQ(told.questions.size(), 36u);
  for (std::size_t i = 0; i < told.questions.size(); ++i) {
    const QuestionMeaning& q = told.questions[i];
    const int number = static_cast<int>(i) + 1;
    EXPECT_EQ(q.number, number);
    EXPECT_EQ(q.count, 36);
    // Told as the screen is drawn: after the screens before it waited, before
    // its own wait for the answer.
    EXPECT_EQ(told.waits_before[i], i + 2) << "question " << number;
    const QuestionMeaning expected = MeaningOf(*edition.ask_order[i], number, 36);
    EXPECT_EQ(q.text, expected.text);
    ASSERT_EQ(q.options.size(), 4u);
    for (std::size_t k = 0; k < 4; ++k) EXPECT_EQ(q.options[k].number, static_cast<int>(k) + 1);
  }
  EXPECT_EQ(told.events.back(), "result");
  ASSERT_EQ(told.results.size(), 1u);
  const ResultMeaning& r = told.results[0];
  EXPECT_EQ(r.asked, 36);
  EXPECT_EQ(r.correct, 10);
  EXPECT_NEAR(r.percent, 1000.0 / 36, 1e-9);
  EXPECT_EQ(r.mark, "Оцінка - 4 бали");
  EXPECT_TRUE(r.notions.empty());
}

TEST(ScreenMeaningOfARun, QuestionTextAndOptionsAreReadable) {
  const QuestionMeaning q = MeaningOf(editions::B03, 19, 36);
  EXPECT_EQ(q.number, 19);
  EXPECT_EQ(q.count, 36);
  EXPECT_EQ(q.text, "1 біт дорівнює ...");
  ASSERT_EQ(q.options.size(), 4u);
  EXPECT_EQ(q.options[0].text, "0 або 1");
  EXPECT_EQ(q.options[2].number, 3);
  EXPECT_EQ(q.options[2].text, "8 бітів");
  // No Latin i is left beside a Cyrillic letter in any question of any edition.
  for (const char* program : {"infotest_a", "infotest_b", "infotest_c", "infotest_d", "infotest_e", "infotest_2002"}) {
    const Edition& edition = editions::EditionOf(program);
    for (const QuestionRecord* record : edition.ask_order) {
      const QuestionMeaning m = MeaningOf(*record, 1, 36);
      EXPECT_FALSE(LatinINextToCyrillic(m.text)) << record->id << ": " << m.text;
      for (const OptionMeaning& o : m.options) EXPECT_FALSE(LatinINextToCyrillic(o.text)) << record->id << ": " << o.text;
    }
  }
}

TEST(ScreenMeaningOfARun, CategoryTestSplitsOptionAreasAndTellsTheNotions) {
  const CategoryEdition& edition = pedagogy::Pedtest();
  Harness h;
  Recorded told(h.device);
  h.device.TypeLine("");
  for (const CategoryQuestionRecord* record : edition.ask_order) h.device.TypeLine(std::to_string(record->correct));
  h.device.TypeLine("");
  ASSERT_EQ(ExitCodeOf([&] { RunCategoryTest(h.screen, edition, nullptr, &told); }), 0);

  ASSERT_GE(told.events.size(), 2u);
  EXPECT_EQ(told.events[0], "title Порівняльний аналіз понять");
  ASSERT_EQ(told.questions.size(), edition.ask_order.size());
  for (std::size_t i = 0; i < told.questions.size(); ++i) {
    const QuestionMeaning& q = told.questions[i];
    EXPECT_EQ(q.number, static_cast<int>(i) + 1);
    EXPECT_FALSE(q.text.empty());
    EXPECT_FALSE(LatinINextToCyrillic(q.text)) << q.text;
    // Options numbered 1, 2, 3, ... from the free option area.
    ASSERT_GE(q.options.size(), 3u) << "question " << i + 1;
    for (std::size_t k = 0; k < q.options.size(); ++k) {
      EXPECT_EQ(q.options[k].number, static_cast<int>(k) + 1) << "question " << i + 1 << ": " << q.options[k].text;
      EXPECT_FALSE(LatinINextToCyrillic(q.options[k].text)) << q.options[k].text;
    }
  }
  ASSERT_EQ(told.results.size(), 1u);
  const ResultMeaning& r = told.results[0];
  EXPECT_EQ(r.asked, 21);
  EXPECT_EQ(r.correct, 21);
  EXPECT_NEAR(r.percent, 100.0, 1e-9);
  EXPECT_TRUE(r.mark.empty());
  ASSERT_EQ(r.notions.size(), 3u);
  EXPECT_EQ(r.notions[0].name, "Дидактика");
  EXPECT_EQ(r.notions[2].name, "Технологія");
  for (const NotionResult& n : r.notions) EXPECT_NEAR(n.percent, 100.0, 1e-9);
}

}  // namespace
}  // namespace urok::testing
