// The pedagogy test through the runner: its option areas, headings, colours,
// ask-order, title page, scoring by notion and category result screen.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "pedtest/bank.h"
#include "pedtest/edition.h"
#include "testrunner/screens.h"
#include "testrunner/test_run.h"
#include "testing/harness.h"

namespace urok::testing {
namespace {

using pedagogy::Record;

// The screen waiting for the answer to one record shown as question `number`.
ScreenImage CategoryPicture(const CategoryQuestionRecord& record, int number) {
  Harness h;
  TestState state;
  // The screen writes one more than the counter, so showing question 12 needs a counter of 11.
  state.question_counter = static_cast<std::int16_t>(number - 1);
  // Queued beforehand because the screen reads an answer before it returns; 9 names no option.
  h.device.TypeLine("9");
  ShowCategoryQuestionScreen(h.screen, state, record);
  // Returned by value, since the harness that recorded the picture ends with this function.
  return h.device.waits().at(0);
}

// Row `row` of the options box (70 columns from screen column 3), as UTF-8.
std::string OptionsRow(const ScreenImage& image, int row) { return Utf8(Span(image, 6 + row, 3, 72)); }

// One record stands for each of the seven triples. The rows are what remains after wrapping at
// column 70, not the bank's pieces. In record 5 the 68-character piece that opens option 3 has no
// line end, so two of the next piece's six leading blanks fill up that row and four are left in
// front of its second row.
TEST(PedtestOptions, EachTripleShowsItsRows) {
  const struct {
    int record;
    std::vector<std::string> rows;  // options box rows from row 3
  } cases[] = {
      {1, {
           "1. Теоретична нормативна наука про змiст освiти i органiзацiю процесу",
           "навчання. Роздiл педагогiки, який обгрунтовує загальну теорiю освiти",
           "та навчання, тобто загальнi методи навчання.",
           "",
           "2. Наука про закономiрностi органiзацiї навчання,методи, способи, при-",
           "йоми, форми, викладання, тобто теорiя навчання конкретного предмету.",
           "Роздiл педагогiки про методи навчання,теоретичне i практичне засвоєння",
           "навчального предмету.",
           "",
           "3. Прикладна наука, що визначає закономiрностi функцiонування навчаль-",
           "ного процесу,тобто процесуальна складова частина дидактики i методики."}},
      {5, {
           "1. Цiлi, змiст, закономiрностi, методи, принципи навчання як",
           "   засоби освiти i виховання",
           "",
           "",
           "2. Сукупнiсть способiв, методiв, прийомiв викладання навчання i",
           "   проведення занять.",
           "",
           "3. Прийоми,  засоби,  способи, методи органiзацiї навчання та учiння",
           "    в конкретних умовах для гарантованого досягнення цiлей навчання."}},
      {9, {
           "1. ... - це загальна теорiя освiти i навчання. Оперує тим загальним,",
           "  що притаменне рiзним предметним методикам i технологiя, включаючи",
           "  питання фiлософiї освiти, тобто є бiльш загальною дисциплiною в",
           "  порiвняннi з методикою.",
           "",
           "2. ... бiльше виражена цiльова i змiстовно якiсна, варiативно-",
           "    орiєнтованi сторони процесу навчання i виховання.",
           "",
           "3. ... вiдрiзняється вiд методик своєю вiдтворюванiстю,",
           "  стiйкiстю результатiв вiдсутнiстю багатьох \"якщо\". В нiй бiльш до-",
           "  мiнує процесуальна кiлькiсна i розрахункова сторони, а змiстовий",
           "  компонент представлений слабо."}},
      {10, {
           "1. Створити теорiю навчання,спрямовану на розробку методичних прийомiв",
           "   органiзацiйних форм i методiв навчання, якi оптимiзують процес",
           "   засвоєння знань, вмiнь, навичок.",
           "",
           "2. Створити теорiю навчання певному предмету, розробити методичнi",
           "   прийоми, органiзацiйнi форми i методи, навчання.",
           "",
           "3. Поетапно реалiзувати iдеальний процес навчання в конкретних",
           "   умовах педагогiчної практики, який гарантував би досягнення",
           "   очiкуваних результатiв."}},
      {14, {
           "1.Описання процесу навчання i умов його реалiзацiї.",
           "  Розробка бiльш досконалої органiзацiї процесу навчання, нових",
           "  навчаючих систем, методик, технологiй.",
           "2.Виявлення доцiльностi застосування тих чи iнших методiв викладання",
           "  для досягнення освiтнiх цiлей. Виявлення критерiїв застосування",
           "  тої чи iншої педагогiчної технологiї для ефективної органiзацiї",
           "  навчання.",
           "3.Перетворення розроблених в дидактицi законiв i принципiв в ефективнi",
           "  методи викладання та учiння в конкретних умовах. Створення всiх",
           "  необхiдних умов для найкращого застосування розроблених методiв,",
           "  прийомiв i способiв навчання в певних формах при вiдповiдних технiч-",
           "  них засобах."}},
      {18, {
           " 1. Що, для чого i як вчити? Якi методологiчнi основи використати для",
           "    розробки змiсту освiти i органiзацiї процесу навчання?",
           "",
           " 2. Що, для чого i як вчити при органiзацiї викладання",
           "    конкретного предмету?",
           "",
           " 3. Як вчити результативно, ефективно, в конкретних педагогiчних",
           "    умовах?"}},
      {21, {
           " 1. Очiкований результат",
           "",
           " 2. Очiкуваний результат, нестiйкий, приблизний.",
           "    Виникає при узагальненнi досвiду чи винайденнi нового способу",
           "    представлення знань.",
           "",
           " 3. Результат заданий на початку, стiйкий.",
           "    Технологiя проектується, виходячи з конкретних умов i",
           "    орiєнтована на заданий, а не очiкуваний результат (впевненiсть",
           "    у досягненнi результату)."}},
  };
  for (const auto& c : cases) {
    const ScreenImage image = CategoryPicture(Record(c.record), 1);
    for (std::size_t i = 0; i < c.rows.size(); ++i) {
      EXPECT_EQ(OptionsRow(image, 3 + static_cast<int>(i)), TrimRight(c.rows[i]))
          << "P" << c.record << ", options box row " << 3 + i;
    }
    // Below the area the box stays empty down to the answer box.
    for (int row = 3 + static_cast<int>(c.rows.size()); row <= 14; ++row) {
      // Records 9 and 14 fill twelve rows, 3 to 14, so the loop does not run for them; record 18
      // with its eight rows is checked from row 11.
      EXPECT_EQ(OptionsRow(image, row), "") << "P" << c.record << ", options box row " << row;
    }
  }
}

// Attr takes the column first and the row second, the reverse of Span. The high hex digit is the
// background and the low one the text colour: 0x21 is blue on green, 0x5E yellow on magenta.
TEST(PedtestQuestion, BlueTitleAndRuleYellowOptions) {
  const ScreenImage image = CategoryPicture(Record(1), 1);
  EXPECT_EQ(Attr(image, 17, 7), 0x21);  // options title
  EXPECT_EQ(Attr(image, 16, 8), 0x21);  // rule
  EXPECT_EQ(Attr(image, 3, 9), 0x2E);   // first option, directly under the rule
  EXPECT_EQ(Attr(image, 23, 2), 0x5E);  // heading
  EXPECT_EQ(Attr(image, 23, 4), 0x5F);  // question text
  EXPECT_EQ(Attr(image, 25, 21), 0x7D); // prompt
  EXPECT_EQ(Attr(image, 73, 8), 0x0F);  // shadow edge
}

// Both placements must bring the heading to screen row 2. Records 1 to 6 write it on box row 2 and
// the text on box row 4, whose line end scrolls the box up by one; the others use box rows 1 and 3
// directly. The numbers are the records' real positions in the ask-order.
TEST(PedtestQuestion, HeadingsShortAndLong) {
  const std::string short_text = "П  и  т  а  н  н  я   - ";
  const std::string long_text = "П  и  т  а  н  н  я   -  ";
  const struct {
    int record;
    int number;
    std::string heading;  // screen row 2 from column 23
    int text_col;         // the question text on screen row 4
  } cases[] = {
      {2, 1, short_text + "1", 23},   // the number in column 47
      {1, 4, short_text + "4", 23},
      {3, 11, long_text + "11", 23},  // the number in column 48
      {7, 12, long_text + "12", 12},  // heading row 1, text at (11,3): no scroll
      {10, 13, long_text + "13", 12},
  };
  for (const auto& c : cases) {
    const ScreenImage image = CategoryPicture(Record(c.record), c.number);
    EXPECT_EQ(Row(image, 2), At(23, c.heading)) << "P" << c.record;
    EXPECT_EQ(Span(image, 3, 2, 73), "") << "P" << c.record;
    // The bank's text has one byte per character, so it is padded before the conversion to UTF-8.
    // Record 10 starts at column 12 with 11 blanks of its own, which puts its first letter in
    // column 23.
    EXPECT_EQ(Utf8(Span(image, 4)), Utf8(At(c.text_col, Record(c.record).text))) << "P" << c.record;
    EXPECT_EQ(Span(image, 5, 2, 73), "") << "P" << c.record;
  }
}

// The whole typed text must be a number equal to the correct option: "+2" counts for record 5,
// while "3x" gains nothing for record 6 although it begins with the right digit. Numbers outside 1
// to 3 simply count as wrong.
TEST(PedtestScoring, OnlyTheRecordsOwnNotionGains) {
  const struct {
    int record;
    const char* typed;
    std::array<double, 3> counters;
  } cases[] = {
      {1, "1", {1, 0, 0}}, {1, "2", {0, 0, 0}}, {2, "2", {0, 1, 0}}, {3, "3", {0, 0, 1}},
      {3, "1", {0, 0, 0}}, {4, "0", {0, 0, 0}}, {4, "4", {0, 0, 0}}, {4, "-1", {0, 0, 0}},
      {5, "+2", {0, 1, 0}}, {6, "3x", {0, 0, 0}},
  };
  for (const auto& c : cases) {
    Harness h;
    TestState state;
    h.device.TypeLine(c.typed);
    ShowCategoryQuestionScreen(h.screen, state, Record(c.record));
    EXPECT_EQ(state.notion_counters, c.counters) << "P" << c.record << " " << c.typed;
    // Category questions score through the notion counters; this counter stays at zero even after
    // a right answer.
    EXPECT_EQ(state.correct_answers, 0.0);
  }
}

// Keeps the harness after the program has ended, so that tests can read its last screen and
// recorded waits.
struct Run {
  Harness h;
  int exit_code = -1;
};

// A whole pedtest run: Enter on the title page, one answer line per question,
// a last Enter.
std::unique_ptr<Run> RunPedtest(const std::vector<std::string>& answers) {
  auto run = std::make_unique<Run>();
  // All input is queued up front: 21 answers between two Enters. The recorded waits therefore line
  // up as 0 for the title page, n for question n and 22 for the result screen.
  run->h.device.TypeLine("");
  TypeLines(run->h.device, answers);
  run->h.device.TypeLine("");
  run->exit_code = ExitCodeOf([&] { RunCategoryTest(run->h.screen, pedagogy::Pedtest()); });
  return run;
}

// Answers that get `right[n]` questions of notion n right, the first ones
// asked, and the others wrong.
std::vector<std::string> AnswersFor(std::array<int, 3> right) {
  std::vector<std::string> answers;
  for (const CategoryQuestionRecord* record : pedagogy::AskOrder()) {
    int& left = right[static_cast<std::size_t>(record->notion)];
    // The count may fall below zero, which still means a wrong answer. With five for methodology,
    // positions 1, 2, 5, 6 and 17 are answered right, while 18 and 21 get 9, which is no option.
    answers.push_back(left-- > 0 ? std::to_string(record->correct) : "9");
  }
  return answers;
}

// Counts take three columns and percentages five, after a gap of six blanks in the total line and
// five in the notion lines; 100.00 needs a sixth column and pushes its percent sign right.
// Answering 1 throughout is right for the seven didactics records alone, 7 of 21 or 33.33. The
// third case gets 3 + 5 + 2 = 10 right, or 47.62.
TEST(PedtestRun, ResultScreens) {
  const std::string total = "Правильних вiдповiдей     -  ";
  const std::array<std::string, 3> labels = {"Дидактика     - ", "Методика      - ", "Технологiя    - "};
  const struct {
    const char* name;
    std::vector<std::string> answers;
    std::string total_line;             // after the label
    std::array<std::string, 3> notion;  // after each notion's label
  } cases[] = {
      {"all correct", AnswersFor({7, 7, 7}), " 21      100.00 %",
       {"  7     100.00 %", "  7     100.00 %", "  7     100.00 %"}},
      {"all 1", std::vector<std::string>(21, "1"), "  7      33.33 %",
       {"  7     100.00 %", "  0      0.00 %", "  0      0.00 %"}},
      {"3, 5 and 2", AnswersFor({3, 5, 2}), " 10      47.62 %",
       {"  3     42.86 %", "  5     71.43 %", "  2     28.57 %"}},
      {"none correct", AnswersFor({0, 0, 0}), "  0       0.00 %",
       {"  0      0.00 %", "  0      0.00 %", "  0      0.00 %"}},
  };
  for (const auto& c : cases) {
    const auto run = RunPedtest(c.answers);
    ASSERT_EQ(run->exit_code, 0) << c.name;
    // Input left over would mean that the run ended before reading all its lines.
    EXPECT_EQ(run->h.device.waiting(), 0u) << c.name;
    const ScreenImage& image = run->h.image();
    // Rows without a case below must be blank, so text left from the questions fails too.
    for (int row = 1; row <= 25; ++row) {
      std::string expected;
      switch (row) {
        case 4: expected = At(25, "Результат тестування"); break;
        case 7: expected = At(24, "Всього запитань  - 21"); break;
        case 9: expected = At(20, total) + c.total_line; break;
        case 11: case 12: case 13:
          expected = At(24, labels[static_cast<std::size_t>(row - 11)]) + c.notion[static_cast<std::size_t>(row - 11)];
          break;
        default: break;
      }
      EXPECT_EQ(Row(image, row), expected) << c.name << ", row " << row;
    }
    for (int y = 1; y <= 25; ++y) {
      // ASSERT stops at the first wrong cell instead of reporting up to 2000 of them.
      for (int x = 1; x <= 80; ++x) ASSERT_EQ(Attr(image, x, y), 0x0E) << c.name;
    }
  }
}

// Each sampled question is also drawn alone on a new harness and must show the same text, so
// nothing of an earlier screen may remain. The samples cover both heading texts and both text
// placements.
TEST(PedtestRun, AsksItsOrderWithRunningNumbers) {
  const auto run = RunPedtest(std::vector<std::string>(21, "1"));
  const struct {
    int number;
    int record;
  } cases[] = {{1, 2}, {2, 17}, {4, 1}, {11, 3}, {12, 7}, {21, 11}};
  for (const auto& c : cases) {
    const ScreenImage& shown = run->h.device.waits().at(static_cast<std::size_t>(c.number));
    const ScreenImage alone = CategoryPicture(Record(c.record), c.number);
    for (int row = 1; row <= 25; ++row) {
      // Compares raw bytes, one per column; column 80 and the colours are left out.
      EXPECT_EQ(RowBytes(shown, row).substr(0, 79), RowBytes(alone, row).substr(0, 79))
          << "question " << c.number << ", row " << row;
    }
  }
}

TEST(PedtestRun, TitlePageWithTheThreeNotions) {
  const auto run = RunPedtest(std::vector<std::string>(21, "1"));
  const ScreenImage& page = run->h.device.waits().at(0);
  EXPECT_EQ(Row(page, 12), At(15, "П о р i в н я л ь н и й   а н а л i з   п о н я т ь"));
  EXPECT_EQ(Row(page, 15), At(27, "Д и д а к т и к а"));
  EXPECT_EQ(Row(page, 17), At(27, "М е т о д и к а"));
  EXPECT_EQ(Row(page, 19), At(27, "Т е х н о л о г i я"));
  EXPECT_EQ(Row(page, 22), TrimRight(At(4, "Дана програма призначення для визначення основних понять педагогiки ")));
  for (int row : {16, 18, 20, 21}) EXPECT_EQ(Row(page, row), "") << row;
  // 0x1D has a blue background, and bit 7, the blink bit of the standard text mode, is clear.
  EXPECT_EQ(Attr(page, 27, 15), 0x1D);  // light magenta, steady
  EXPECT_EQ(Attr(page, 27, 19), 0x1D);
}

// Enter typed in advance ends the title page without a wait, which leaves 21 answers and the last
// Enter: 22 waits. After "x" the page still waits for its own Enter, which makes 23.
TEST(PedtestRun, AKeyTypedBeforeTheStartClearsThePage) {
  const struct {
    std::string typed;  // typed before the program started
    std::size_t waits;  // keyboard waits in the whole run
  } cases[] = {{"\r", 22}, {"x", 23}};
  for (const auto& c : cases) {
    Harness h;
    h.device.Type(c.typed, 0);
    // After an early Enter another one here would be read as the answer to question 1 and shift
    // all the others.
    if (c.typed != "\r") h.device.TypeLine("");
    TypeLines(h.device, std::vector<std::string>(21, "1"));
    h.device.TypeLine("");
    ASSERT_EQ(ExitCodeOf([&] { RunCategoryTest(h.screen, pedagogy::Pedtest()); }), 0);
    const auto& waits = h.device.waits();
    EXPECT_EQ(waits.size(), c.waits) << c.typed;
    if (c.typed == "\r") {
      // Enter ended the title page at once: the first wait is question 1.
      EXPECT_EQ(Span(waits.at(0), 2, 23, 48), Span(CategoryPicture(Record(2), 1), 2, 23, 48));
    } else {
      // The title block and the notions are gone, while the explanatory line on row 22 stays.
      EXPECT_EQ(Span(waits.at(0), 12), "");
      EXPECT_EQ(Span(waits.at(0), 15), "");
      EXPECT_EQ(Row(waits.at(0), 22), TrimRight(At(4, "Дана програма призначення для визначення основних понять педагогiки ")));
      // The early key is echoed after the prompt sign. The subtraction needs a row of at least two
      // characters; on a shorter one it wraps round and substr throws.
      EXPECT_EQ(Row(waits.at(0), 25).substr(Row(waits.at(0), 25).size() - 2), ">x");
    }
  }
}

}  // namespace
}  // namespace urok::testing
