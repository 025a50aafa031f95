// The pedagogy bank as constant tables. Option areas are lists of written
// pieces: a Line is followed by a line end, a Part is not, so the next piece
// continues on the same row (and wraps at the box edge where it reaches it).
// Every empty row of an option area is a Line of its own.
#include "pedtest/bank.h"

#include <array>
#include <cstddef>
#include <stdexcept>

namespace urok::pedagogy {
namespace {

constexpr OptionItem Line(std::string_view text) { return {text, true}; }
constexpr OptionItem Part(std::string_view text) { return {text, false}; }

// One option area made of pieces shared between the records of a triple and
// the pieces in which they differ.
template <std::size_t... N>
constexpr auto Join(const std::array<OptionItem, N>&... parts) {
  std::array<OptionItem, (N + ...)> all{};
  std::size_t next = 0;
  const auto append = [&](const auto& part) {
    for (const OptionItem& item : part) all[next++] = item;
  };
  (append(parts), ...);
  return all;
}

constexpr std::array<OptionItem, 1> One(OptionItem item) { return {item}; }

// Triple 1: the same option area in the three records.
constexpr auto kTriple1Items = std::to_array<OptionItem>({
    Line("1. Теоретична нормативна наука про змiст освiти i органiзацiю процесу"_cp),
    Line("навчання. Роздiл педагогiки, який обгрунтовує загальну теорiю освiти"_cp),
    Line("та навчання, тобто загальнi методи навчання."_cp),
    Line(""_cp),
    Part("2. Наука про закономiрностi органiзацiї навчання,методи, способи, при-"_cp),
    Part("йоми, форми, викладання, тобто теорiя навчання конкретного предмету.  "_cp),
    Part("Роздiл педагогiки про методи навчання,теоретичне i практичне засвоєння"_cp),
    Line("навчального предмету."_cp),
    Line(""_cp),
    Part("3. Прикладна наука, що визначає закономiрностi функцiонування навчаль-"_cp),
    Line("ного процесу,тобто процесуальна складова частина дидактики i методики."_cp),
});

// Triple 2: the last piece starts with 5, 6 and 4 blanks in the three records.
// Two of them complete the row of option 3, so its second row is indented by
// 3, 4 and 2 blanks.
constexpr auto kTriple2Common = std::to_array<OptionItem>({
    Line("1. Цiлi, змiст, закономiрностi, методи, принципи навчання як"_cp),
    Line("   засоби освiти i виховання"_cp),
    Line(""_cp),
    Line(""_cp),
    Part("2. Сукупнiсть способiв, методiв, прийомiв викладання навчання i"_cp),
    Line("          проведення занять."_cp),
    Line(""_cp),
    Part("3. Прийоми,  засоби,  способи, методи органiзацiї навчання та учiння"_cp),
});

constexpr auto kP04Items = Join(
    kTriple2Common,
    One(Line("     в конкретних умовах для гарантованого досягнення цiлей навчання."_cp)));
constexpr auto kP05Items = Join(
    kTriple2Common,
    One(Line("      в конкретних умовах для гарантованого досягнення цiлей навчання."_cp)));
constexpr auto kP06Items = Join(
    kTriple2Common,
    One(Line("    в конкретних умовах для гарантованого досягнення цiлей навчання."_cp)));

// Triple 3: the second row of option 2 is indented by five blanks in the
// first two records and by four in the third. Piece 10 holds two
// double-quote characters of its own.
constexpr auto kTriple3Head = std::to_array<OptionItem>({
    Part("1. ... - це загальна теорiя освiти i навчання. Оперує тим загальним, "_cp),
    Line("   що притаменне рiзним предметним методикам i технологiя, включаючи "_cp),
    Line("  питання фiлософiї освiти, тобто є бiльш загальною дисциплiною в "_cp),
    Line("  порiвняннi з методикою."_cp),
    Line(""_cp),
    Line("2. ... бiльше виражена цiльова i змiстовно якiсна, варiативно-"_cp),
});

constexpr auto kTriple3Tail = std::to_array<OptionItem>({
    Line(""_cp),
    Line("3. ... вiдрiзняється вiд методик своєю вiдтворюванiстю, "_cp),
    Line("  стiйкiстю результатiв вiдсутнiстю багатьох \"якщо\". В нiй бiльш до-"_cp),
    Line("  мiнує процесуальна кiлькiсна i розрахункова сторони, а змiстовий "_cp),
    Line("  компонент представлений слабо."_cp),
});

constexpr auto kTriple3ItemsFiveBlanks = Join(
    kTriple3Head,
    One(Line("     орiєнтованi сторони процесу навчання i виховання."_cp)),
    kTriple3Tail);
constexpr auto kTriple3ItemsFourBlanks = Join(
    kTriple3Head,
    One(Line("    орiєнтованi сторони процесу навчання i виховання."_cp)),
    kTriple3Tail);

// Triple 4.
constexpr auto kTriple4Items = std::to_array<OptionItem>({
    Part("1. Створити теорiю навчання,спрямовану на розробку методичних прийомiв"_cp),
    Line("   органiзацiйних форм i методiв навчання, якi оптимiзують процес "_cp),
    Line("   засвоєння знань, вмiнь, навичок. "_cp),
    Line(""_cp),
    Part("2. Створити теорiю навчання певному предмету, розробити методичнi "_cp),
    Line("       прийоми, органiзацiйнi форми i методи, навчання."_cp),
    Line(""_cp),
    Line("3. Поетапно реалiзувати iдеальний процес навчання в конкретних "_cp),
    Line("   умовах педагогiчної практики, який гарантував би досягнення "_cp),
    Line("   очiкуваних результатiв."_cp),
});

// Triple 5: no empty rows between the options; the last piece is longer than
// a row and puts its last two words on row 14 of the options box.
constexpr auto kTriple5Items = std::to_array<OptionItem>({
    Line("1.Описання процесу навчання i умов його реалiзацiї. "_cp),
    Line("  Розробка бiльш досконалої органiзацiї процесу навчання, нових "_cp),
    Line("  навчаючих систем, методик, технологiй."_cp),
    Part("2.Виявлення доцiльностi застосування тих чи iнших методiв викладання "_cp),
    Part("   для досягнення освiтнiх цiлей. Виявлення критерiїв застосування "_cp),
    Part("      тої чи iншої педагогiчної технологiї для ефективної органiзацiї"_cp),
    Line("       навчання."_cp),
    Part("3.Перетворення розроблених в дидактицi законiв i принципiв в ефективнi"_cp),
    Line("  методи викладання та учiння в конкретних умовах. Створення всiх "_cp),
    Line("  необхiдних умов для найкращого застосування розроблених методiв,"_cp),
    Part("  прийомiв i способiв навчання в певних формах при вiдповiдних технiч-  них засобах."_cp),
});

// Triple 6.
constexpr auto kTriple6Items = std::to_array<OptionItem>({
    Part(" 1. Що, для чого i як вчити? Якi методологiчнi основи використати для "_cp),
    Line("    розробки змiсту освiти i органiзацiї процесу навчання?"_cp),
    Line(""_cp),
    Line(" 2. Що, для чого i як вчити при органiзацiї викладання "_cp),
    Line("    конкретного предмету?"_cp),
    Line(""_cp),
    Line(" 3. Як вчити результативно, ефективно, в конкретних педагогiчних "_cp),
    Line("    умовах?"_cp),
});

// Triple 7.
constexpr auto kTriple7Items = std::to_array<OptionItem>({
    Line(" 1. Очiкований результат "_cp),
    Line(""_cp),
    Line(" 2. Очiкуваний результат, нестiйкий, приблизний."_cp),
    Part("    Виникає при узагальненнi"_cp),
    Line(" досвiду чи винайденнi нового способу         представлення знань."_cp),
    Line(""_cp),
    Line(" 3. Результат заданий на початку, стiйкий. "_cp),
    Line("    Технологiя проектується, виходячи з конкретних умов i"_cp),
    Line("    орiєнтована на заданий, а не очiкуваний результат (впевненiсть "_cp),
    Line("    у досягненнi результату)."_cp),
});

// Where the heading and the question text go in the question box. Below the
// heading: the line end after the text, on the box's last row, scrolls the
// box up once. Under the heading: nothing scrolls. Both leave the heading on
// screen row 2 and the text on screen row 4.
struct Placement {
  int heading_row;
  int text_col;
  int text_row;
};
constexpr Placement kBelowHeading = {2, 22, 4};
constexpr Placement kUnderHeading = {1, 11, 3};

constexpr CategoryQuestionRecord MakeRecord(std::string_view id, Notion notion, std::string_view heading,
                                            Placement at, std::string_view text,
                                            std::span<const OptionItem> items, int correct) {
  return {notion, heading, at.heading_row, at.text_col, at.text_row, text, items, correct, id};
}

// Records 1-21, triple by triple: didactics, methodology, technology.
constexpr std::array<CategoryQuestionRecord, kQuestionCount> kRecords = {{
    MakeRecord("P01", Notion::kDidactics, kShortHeadingText, kBelowHeading,
               "Розкрийте суть дидактики"_cp,
               kTriple1Items, 1),
    MakeRecord("P02", Notion::kMethodology, kShortHeadingText, kBelowHeading,
               "Розкрийте суть методики"_cp,
               kTriple1Items, 2),
    MakeRecord("P03", Notion::kTechnology, kLongHeadingText, kBelowHeading,
               "Розкрийте суть технологiї"_cp,
               kTriple1Items, 3),
    MakeRecord("P04", Notion::kDidactics, kLongHeadingText, kBelowHeading,
               "Що є предметом дiяльностi в дидактицi?"_cp,
               kP04Items, 1),
    MakeRecord("P05", Notion::kMethodology, kLongHeadingText, kBelowHeading,
               "Що є предметом дiяльностi в методицi?"_cp,
               kP05Items, 2),
    MakeRecord("P06", Notion::kTechnology, kLongHeadingText, kBelowHeading,
               "Що є предметом дiяльностi в технологiї?"_cp,
               kP06Items, 3),
    MakeRecord("P07", Notion::kDidactics, kLongHeadingText, kUnderHeading,
               "Принциповi вiдмiностi в дидактицi полягать в тому, що ..."_cp,
               kTriple3ItemsFiveBlanks, 1),
    MakeRecord("P08", Notion::kMethodology, kLongHeadingText, kUnderHeading,
               "Принциповi вiдмiностi в методицi полягать в тому, що ..."_cp,
               kTriple3ItemsFiveBlanks, 2),
    MakeRecord("P09", Notion::kTechnology, kLongHeadingText, kUnderHeading,
               "Принциповi вiдмiностi в технологiї полягать в тому, що ..."_cp,
               kTriple3ItemsFourBlanks, 3),
    MakeRecord("P10", Notion::kDidactics, kLongHeadingText, kUnderHeading,
               "           Яку мету ставить дидактика?"_cp,
               kTriple4Items, 1),
    MakeRecord("P11", Notion::kMethodology, kLongHeadingText, kUnderHeading,
               "           Яку мету ставить методика?"_cp,
               kTriple4Items, 2),
    MakeRecord("P12", Notion::kTechnology, kLongHeadingText, kUnderHeading,
               "           Яку мету ставить технологiя?"_cp,
               kTriple4Items, 3),
    MakeRecord("P13", Notion::kDidactics, kLongHeadingText, kUnderHeading,
               "           Якi завдання ставить  дидактика?"_cp,
               kTriple5Items, 1),
    MakeRecord("P14", Notion::kMethodology, kLongHeadingText, kUnderHeading,
               "           Якi завдання ставить  методика?"_cp,
               kTriple5Items, 2),
    MakeRecord("P15", Notion::kTechnology, kLongHeadingText, kUnderHeading,
               "           Якi завдання ставить  технологiя?"_cp,
               kTriple5Items, 3),
    MakeRecord("P16", Notion::kDidactics, kLongHeadingText, kUnderHeading,
               "        На якi запитання вiдповiдає дидактика?"_cp,
               kTriple6Items, 1),
    MakeRecord("P17", Notion::kMethodology, kLongHeadingText, kUnderHeading,
               "        На якi запитання вiдповiдає методика?"_cp,
               kTriple6Items, 2),
    MakeRecord("P18", Notion::kTechnology, kLongHeadingText, kUnderHeading,
               "        На якi запитання вiдповiдає технологiя?"_cp,
               kTriple6Items, 3),
    MakeRecord("P19", Notion::kDidactics, kLongHeadingText, kUnderHeading,
               "          Який результат дає  дидактика?"_cp,
               kTriple7Items, 1),
    MakeRecord("P20", Notion::kMethodology, kLongHeadingText, kUnderHeading,
               "          Який результат дає   методика?"_cp,
               kTriple7Items, 2),
    MakeRecord("P21", Notion::kTechnology, kLongHeadingText, kUnderHeading,
               "          Який результат дає  технологiя?"_cp,
               kTriple7Items, 3),
}};

constexpr const CategoryQuestionRecord& P(int number) {
  return kRecords[static_cast<std::size_t>(number - 1)];
}

// Comments give the position, which is the number shown in the heading.
constexpr std::array<const CategoryQuestionRecord*, kQuestionCount> kAskOrder = {
    &P(2),   // 1
    &P(17),  // 2
    &P(12),  // 3
    &P(1),   // 4
    &P(14),  // 5
    &P(20),  // 6
    &P(15),  // 7
    &P(6),   // 8
    &P(19),  // 9
    &P(9),   // 10
    &P(3),   // 11
    &P(7),   // 12
    &P(10),  // 13
    &P(21),  // 14
    &P(4),   // 15
    &P(16),  // 16
    &P(5),   // 17
    &P(8),   // 18
    &P(13),  // 19
    &P(18),  // 20
    &P(11),  // 21
};

}  // namespace

std::span<const CategoryQuestionRecord* const> AskOrder() { return kAskOrder; }

const CategoryQuestionRecord& Record(int number) {
  if (number < 1 || number > kQuestionCount) throw std::out_of_range("pedagogy record number");
  return P(number);
}

int RecordNumber(const CategoryQuestionRecord& record) {
  for (std::size_t i = 0; i < kRecords.size(); ++i) {
    if (&kRecords[i] == &record) return static_cast<int>(i) + 1;
  }
  return 0;
}

}  // namespace urok::pedagogy
