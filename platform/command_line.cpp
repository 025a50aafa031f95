#include "platform/command_line.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/exit.h"
#include "urok_version.h"

namespace urok {
namespace {

using namespace std::string_view_literals;

constexpr ProgramDescription kPrograms[] = {
    {"infotest_a", ProgramKind::kInformaticsTest, "Тест з інформатики 2004-2005, варіант A",
     "Informatics test 2004-2005, variant A"},
    {"infotest_b", ProgramKind::kInformaticsTest, "Тест з інформатики 2004-2005, варіант B",
     "Informatics test 2004-2005, variant B"},
    {"infotest_c", ProgramKind::kInformaticsTest, "Тест з інформатики 2004-2005, варіант C",
     "Informatics test 2004-2005, variant C"},
    {"infotest_d", ProgramKind::kInformaticsTest, "Тест з інформатики 2004-2005, варіант D",
     "Informatics test 2004-2005, variant D"},
    {"infotest_e", ProgramKind::kInformaticsTest, "Тест з інформатики 2004-2005, варіант E",
     "Informatics test 2004-2005, variant E"},
    {"infotest_2002", ProgramKind::kInformaticsTest, "Тест з інформатики 2002-2003",
     "Informatics test 2002-2003"},
    {"pedtest", ProgramKind::kPedagogyTest, "Тест з педагогіки: дидактика, методика, технологія",
     "Pedagogy test: didactics, methodology, technology"},
    {"ticketdraw", ProgramKind::kTicketDraw, "Жеребкування екзаменаційних білетів",
     "Exam ticket draw"},
    {"pcpicture", ProgramKind::kPcPicture, "Малюнок персонального комп'ютера",
     "A line picture of a personal computer set"},
    {"rings", ProgramKind::kRings, "Концентричні кола", "Concentric circles"},
    {"urok-results", ProgramKind::kReport, "Звіт за журналами результатів тестів",
     "Report on the results journals of the tests"},
};

// A line of a help table: the key or setting, then its meaning, which is
// wrapped to the line width with its next lines under the first.
struct Row {
  std::string_view what;
  std::string_view uk;
  std::string_view en;
};

constexpr Row kSettingRows[] = {
    {"UROK_TEXT=terminal|window|dump", "де показати текстовий екран: термінал, вікно або без екрана (рядки зі стандартного входу, для сценаріїв)",
     "where the text screen is shown: a terminal, a window, or headless (lines from standard input, for scripts)"},
    {"UROK_GRAPHICS=window|png|off", "графіка у вікні, лише у знімках PNG або без графіки",
     "graphics in a window, only as PNG shots, or none"},
    {"UROK_FULLSCREEN=1", "вікно на весь екран", "the window fills the whole screen"},
    {"UROK_AUDIO=sdl|off", "звук динаміка або тиша", "speaker tones, or silence"},
    {"UROK_RESULTS=FILE", "дописувати кожен результат до журналу (CSV)",
     "append every result to this journal (CSV)"},
    {"UROK_SHOTS=DIR", "зберігати знімок кожного екрана в цій теці",
     "save a shot of every screen in this folder"},
    {"UROK_FAST=1", "без пауз (перевірки, показ)", "no pauses (tests, demonstrations)"},
    {"UROK_SEED=NUMBER", "незмінне зерно жеребкування (перевірки)", "a fixed seed for the draw (tests)"},
    {"NO_COLOR=1", "без кольорів у терміналі", "no colours in the terminal"},
};

constexpr std::string_view kTestSettings[] = {"UROK_TEXT", "UROK_FULLSCREEN", "UROK_RESULTS", "UROK_SHOTS",
                                              "UROK_FAST", "NO_COLOR"};
constexpr std::string_view kDrawSettings[] = {"UROK_TEXT", "UROK_GRAPHICS", "UROK_FULLSCREEN", "UROK_AUDIO",
                                              "UROK_RESULTS", "UROK_SHOTS", "UROK_FAST", "UROK_SEED",
                                              "NO_COLOR"};
constexpr std::string_view kPictureSettings[] = {"UROK_GRAPHICS", "UROK_FULLSCREEN", "UROK_SHOTS"};

constexpr Row kEditingKeys[] = {
    {"Backspace, Ctrl-S", "стерти один символ", "erase one character"},
    {"Esc, Ctrl-A", "стерти весь рядок", "erase the whole line"},
    {"Ctrl-D, Ctrl-F", "повторити один або всі решту символів попереднього рядка",
     "copy one or all remaining characters of the previous line"},
    {"Ctrl-C", "негайно перервати програму (Ctrl-Break)", "end the program at once (Ctrl-Break)"},
};
constexpr Row kInformaticsKeys[] = {
    {"прізвище, Enter|surname, Enter", "прізвище учня на початку", "the pupil's surname at the start"},
    {"Enter", "далі з титульної сторінки; завершити після результату",
     "go on from the title page; end after the result"},
    {"1 2 3 4, Enter", "відповідь: номер варіанта (кілька чисел у рядку відповідають на кілька запитань)",
     "an answer: the number of an option (several numbers on a line answer several questions)"},
};
constexpr Row kPedagogyKeys[] = {
    {"Enter", "далі з титульної сторінки; завершити після результату",
     "go on from the title page; end after the result"},
    {"1 2 3, Enter", "відповідь: номер варіанта", "an answer: the number of an option"},
};
constexpr Row kDrawKeys[] = {
    {"Enter", "далі із заставки; витягнути білет; далі після білета",
     "go on from a title screen; draw the ticket; go on after it"},
    {"прізвище, Enter|surname, Enter", "прізвище учня перед жеребкуванням", "the pupil's surname before the draw"},
    {"Y або Т, Enter|Y or Т, Enter", "наступний учень", "the next pupil"},
    {"N або Н, Enter|N or Н, Enter", "завершити", "finish"},
};
constexpr Row kPcPictureKeys[] = {
    {"будь-яка клавіша|any key", "у вікні малюнка: закрити його (або закрийте вікно)",
     "in the picture's window: close it (or close the window)"},
};
constexpr Row kRingsKeys[] = {
    {"Enter", "у терміналі: завершити програму; малюнок лишається, доки в його вікні не натиснуть клавішу",
     "in the terminal: end the program; the picture stays until a key is pressed in its window"},
    {"Ctrl-C", "негайно перервати програму", "end the program at once"},
};

struct ExitRow {
  std::string_view code;
  std::string_view uk;
  std::string_view en;
};
constexpr ExitRow kExitNormal{"0", "звичайне завершення", "a normal end"};
constexpr ExitRow kExitNotDrawn{"1", "малюнок не вдалося показати (немає графіки або вікно зникло)",
                                "the picture could not be shown (no graphics, or the window went away)"};
constexpr ExitRow kExitEnded{"2", "вхідні рядки скінчилися, поки програма чекала на рядок",
                             "piped input ended while the program waited for a line"};
constexpr ExitRow kExitSetting{"64", "неправильний аргумент або налаштування",
                               "an argument or a setting that cannot be used"};
constexpr ExitRow kExitOutput{"74", "не вдалося записати екран, повідомлення чи знімок",
                              "the screen, a message or a shot could not be written"};
constexpr ExitRow kExitCtrlC{"255", "перервано клавішами Ctrl-C (Ctrl-Break)", "ended by Ctrl-C (Ctrl-Break)"};
constexpr ExitRow kExitSignal{"128+N", "завершено сигналом N (143 - SIGTERM)", "ended by signal N (143: SIGTERM)"};

constexpr ExitRow kTextExits[] = {kExitNormal, kExitEnded, kExitSetting, kExitOutput, kExitCtrlC, kExitSignal};
constexpr ExitRow kPictureExits[] = {kExitNormal, kExitNotDrawn, kExitSetting, kExitOutput, kExitCtrlC,
                                     kExitSignal};

struct KindText {
  std::string_view about_uk;
  std::string_view about_en;
  std::span<const Row> keys;
  bool editing_keys;
  std::span<const std::string_view> settings;
  std::span<const ExitRow> exits;
};

KindText TextOf(ProgramKind kind) {
  switch (kind) {
    case ProgramKind::kInformaticsTest:
      return {"Контрольний тест із 36 запитань: учень вводить прізвище, читає титульну\n"
              "сторінку, відповідає на кожне запитання номером варіанта і бачить\n"
              "кількість правильних відповідей, відсоток і оцінку за 12-бальною шкалою.\n",
              "A control test of 36 questions: the pupil types a surname, reads the title\n"
              "page, answers each question with the number of an option and sees the\n"
              "number of correct answers, the percentage and a mark on the 12-point scale.\n",
              kInformaticsKeys, true, kTestSettings, kTextExits};
    case ProgramKind::kPedagogyTest:
      return {"Тест із 21 запитання про три поняття педагогіки: дидактику, методику і\n"
              "технологію навчання. Показує загальний результат і частку правильних\n"
              "відповідей для кожного поняття; оцінки не ставить і прізвища не питає.\n",
              "A test of 21 questions on three notions of pedagogy: didactics,\n"
              "methodology and technology of teaching. It shows the total and the share\n"
              "of right answers for each notion; it gives no mark and asks no surname.\n",
              kPedagogyKeys, true, kTestSettings, kTextExits};
    case ProgramKind::kTicketDraw:
      return {"Жеребкування екзаменаційних білетів: дві графічні заставки зі звуком, потім\n"
              "для кожного учня прізвище і випадковий білет від 0 до 20.\n",
              "The exam-ticket draw: two graphic title screens with tones, then for one\n"
              "pupil after another a surname and a random ticket from 0 to 20.\n",
              kDrawKeys, true, kDrawSettings, kTextExits};
    case ProgramKind::kPcPicture:
      return {"Малює лінійний малюнок персонального комп'ютера і одразу завершується;\n"
              "малюнок лишається у своєму вікні.\n",
              "Draws a line picture of a personal computer set and ends at once; the\n"
              "picture stays in its window.\n",
              kPcPictureKeys, false, kPictureSettings, kPictureExits};
    case ProgramKind::kRings:
      return {"Малює концентричні кола і чекає на Enter у терміналі.\n",
              "Draws concentric circles and waits for Enter in the terminal.\n", kRingsKeys, false,
              kPictureSettings, kPictureExits};
    case ProgramKind::kReport:
      break;
  }
  return {};
}

constexpr std::string_view kReportHelpUk =
    "Запуск: urok-results [--program НАЗВА] [--since РРРР-ММ-ДД] [--surname ТЕКСТ]\n"
    "                     [--html ФАЙЛ [--force]] [--csv] [--items] ЖУРНАЛ...\n"
    "        urok-results --init ФАЙЛ\n"
    "        urok-results --help | --version\n"
    "\n"
    "Читає журнали результатів (файли CSV, які тести пишуть, коли задано\n"
    "UROK_RESULTS) і друкує для кожного учня й програми останню завершену спробу\n"
    "з оцінкою, відсотком і кількістю спроб; розподіл оцінок; і для кожного\n"
    "запитання частку учнів, які відповіли правильно, від найважчого.\n"
    "\n"
    "  --program НАЗВА    лише ця програма (infotest_a, ..., pedtest, ticketdraw)\n"
    "  --since ДАТА       лише записи від цієї дати (місцевий час)\n"
    "  --surname ТЕКСТ    лише учні, чиє прізвище містить ТЕКСТ (регістр не важить)\n"
    "  --html ФАЙЛ        ще й записати звіт окремою сторінкою HTML (ніколи не\n"
    "                     поверх журналу; поверх іншого файла, що не є звітом,\n"
    "                     лише з --force)\n"
    "  --force            записати сторінку поверх файла, що не є звітом\n"
    "  --csv              таблиця учнів у форматі CSV замість текстового звіту\n"
    "  --items            аналіз запитань: для кожного запитання складність,\n"
    "                     розрізнювальна здатність, вибрані варіанти і позначки,\n"
    "                     потім спроби, середнє, SD, KR-20 і SEM тесту (усі\n"
    "                     завершені спроби); з --csv у форматі CSV\n"
    "  --init ФАЙЛ        створити порожній журнал, у який може дописувати кожен,\n"
    "                     хто може створювати файли в його теці (для спільної\n"
    "                     теки класу); наявний журнал лишається як є\n"
    "  --help             ця довідка\n"
    "  --version          версія urok\n"
    "\n"
    "Журнал - це звичайний файл; \"-\" читає стандартний вхід (канал: ... |\n"
    "urok-results -). Рядки журналу, які не вдається прочитати (обірвані,\n"
    "зіпсовані, обірваний заголовок), пропускаються і підраховуються у стандартному\n"
    "потоці помилок; записи за ними читаються. Запис із тим самим record_id, що й\n"
    "уже прочитаний, пропускається і теж згадується там.\n"
    "\n"
    "Коди завершення:\n"
    "  0      готово\n"
    "  64     неправильні аргументи\n"
    "  66     не вдається відкрити журнал\n"
    "  73     не вдається записати файл HTML або створити журнал\n"
    "  74     не вдається записати звіт у стандартний вивід\n"
    "\n"
    "Див. також: urok(7); посібник учителя teacher-guide.uk.md у теці\n"
    "документації urok (/usr/share/doc/urok).\n";

constexpr std::string_view kReportHelpEn =
    "Usage: urok-results [--program NAME] [--since YYYY-MM-DD] [--surname TEXT]\n"
    "                    [--html FILE [--force]] [--csv] [--items] JOURNAL...\n"
    "       urok-results --init FILE\n"
    "       urok-results --help | --version\n"
    "\n"
    "Reads results journals (the CSV files the tests write when UROK_RESULTS is\n"
    "set) and prints, for each pupil and program, the latest completed attempt\n"
    "with mark, percent and number of attempts; the distribution of marks; and\n"
    "for each question the share of pupils who answered it right, hardest first.\n"
    "\n"
    "  --program NAME     only this program (infotest_a, ..., pedtest, ticketdraw)\n"
    "  --since DATE       only records of this local date and later\n"
    "  --surname TEXT     only pupils whose surname contains TEXT (any case)\n"
    "  --html FILE        also write the report as a self-contained HTML page\n"
    "                     (never over a journal; over another file that is no\n"
    "                     earlier report only with --force)\n"
    "  --force            write the page over a file that is no earlier report\n"
    "  --csv              print the pupils' table as CSV instead of the text report\n"
    "  --items            print the item analysis instead: per program each\n"
    "                     question's facility, discrimination, options chosen and\n"
    "                     flags, hardest first, then attempts, mean, SD, KR-20\n"
    "                     and SEM of the test (every completed attempt); with\n"
    "                     --csv as CSV\n"
    "  --init FILE        make an empty journal that everyone who may create files\n"
    "                     in its folder may append to (a lab's shared folder); a\n"
    "                     journal already there is left as it is\n"
    "  --help             print this help\n"
    "  --version          print the version of urok\n"
    "\n"
    "A journal is a regular file; \"-\" reads standard input (a pipe: ... |\n"
    "urok-results -). Lines of a journal that cannot be read (torn, garbled, a\n"
    "header cut short) are skipped and counted on standard error; the records\n"
    "behind them are read. A record with the record_id of one already read is\n"
    "left out and counted there too.\n"
    "\n"
    "Exit codes:\n"
    "  0      done\n"
    "  64     wrong arguments\n"
    "  66     a journal cannot be opened\n"
    "  73     the HTML file cannot be written, or the journal made\n"
    "  74     the report cannot be written to standard output\n"
    "\n"
    "See also: urok(7); the teacher's guide teacher-guide.en.md in the urok\n"
    "documentation folder (/usr/share/doc/urok).\n";

// Appends one row of a two-column table: `what` from column 3, `meaning` from
// column 3 + `width` (on a line of its own when `what` is longer), wrapped at
// word boundaries to stay within 79 columns.
void AppendTable(std::string& out, std::string_view what, std::string_view meaning, std::size_t width) {
  constexpr std::size_t kIndent = 2;
  constexpr std::size_t kLineWidth = 79;
  const auto columns = [](std::string_view text) {
    std::size_t n = 0;
    for (const char c : text) n += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    return n;
  };
  out.append(kIndent, ' ');
  out += what;
  const std::size_t what_columns = columns(what);
  if (what_columns + 1 > width) {
    out += '\n';
    out.append(kIndent + width, ' ');
  } else {
    out.append(width - what_columns, ' ');
  }
  std::size_t used = kIndent + width;
  bool first = true;
  std::size_t start = 0;
  while (start < meaning.size()) {
    std::size_t end = meaning.find(' ', start);
    if (end == std::string_view::npos) end = meaning.size();
    const std::string_view word = meaning.substr(start, end - start);
    const std::size_t word_columns = columns(word);
    if (!first && used + 1 + word_columns > kLineWidth) {
      out += '\n';
      out.append(kIndent + width, ' ');
      used = kIndent + width;
      first = true;
    }
    if (!first) {
      out += ' ';
      ++used;
    }
    out += word;
    used += word_columns;
    first = false;
    start = end + 1;
  }
  out += '\n';
}

// A key's name in one language: "прізвище, Enter|surname, Enter".
std::string_view Pick(std::string_view both, Language language) {
  const std::size_t bar = both.find('|');
  if (bar == std::string_view::npos) return both;
  return language == Language::kUkrainian ? both.substr(0, bar) : both.substr(bar + 1);
}

// The argument as an error message may show it: valid UTF-8 with control
// characters (C0, DEL, C1) and broken sequences as '?', at most 60 characters,
// so that an argument cannot send escape sequences to the terminal.
std::string Shown(std::string_view arg) {
  std::string out;
  std::size_t shown = 0;
  std::size_t i = 0;
  while (i < arg.size()) {
    if (++shown > 60) {
      out += "...";
      break;
    }
    const auto b = static_cast<unsigned char>(arg[i]);
    std::size_t length = b < 0x80 ? 1 : (b >> 5) == 0x6 ? 2 : (b >> 4) == 0xE ? 3 : (b >> 3) == 0x1E ? 4 : 0;
    char32_t cp = length == 1 ? b : length == 2 ? (b & 0x1F) : length == 3 ? (b & 0x0F) : (b & 0x07);
    bool valid = length != 0 && i + length <= arg.size();
    for (std::size_t k = 1; valid && k < length; ++k) {
      const auto c = static_cast<unsigned char>(arg[i + k]);
      valid = (c & 0xC0) == 0x80;
      cp = (cp << 6) | (c & 0x3F);
    }
    constexpr char32_t kLeast[] = {0, 0, 0x80, 0x800, 0x10000};
    valid = valid && cp >= kLeast[length] && cp <= 0x10FFFF && !(cp >= 0xD800 && cp <= 0xDFFF) && cp >= 0x20 &&
            !(cp >= 0x7F && cp <= 0x9F);
    if (valid) {
      out += arg.substr(i, length);
      i += length;
    } else {
      out += '?';
      i += length == 0 || i + length > arg.size() ? 1 : length;
    }
  }
  return out;
}

}  // namespace

std::span<const ProgramDescription> Programs() { return kPrograms; }

const ProgramDescription* FindProgram(std::string_view name) {
  for (const auto& p : kPrograms) {
    if (p.name == name) return &p;
  }
  return nullptr;
}

std::span<const std::string_view> SettingsOf(ProgramKind kind) { return TextOf(kind).settings; }

Language MessageLanguage(const Settings::Lookup& lookup) {
  for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
    const char* value = lookup(name);
    if (value == nullptr || *value == '\0') continue;
    const std::string_view v(value);
    const bool uk = v.starts_with("uk") && (v.size() == 2 || v[2] == '_' || v[2] == '.' || v[2] == '@');
    return uk ? Language::kUkrainian : Language::kEnglish;
  }
  return Language::kEnglish;
}

Language MessageLanguageFromEnvironment() {
  return MessageLanguage([](const char* name) { return std::getenv(name); });
}

std::string VersionText() { return std::string("urok ") + UROK_VERSION + "\n"; }

std::string HelpText(const ProgramDescription& program, Language language) {
  const bool uk = language == Language::kUkrainian;
  if (program.kind == ProgramKind::kReport) {
    return std::string(program.name) + " - " + std::string(uk ? program.summary_uk : program.summary_en) +
           " (urok " + UROK_VERSION + ")\n\n" + std::string(uk ? kReportHelpUk : kReportHelpEn);
  }
  const KindText text = TextOf(program.kind);
  const std::string name(program.name);
  std::string out = name + " - " + std::string(uk ? program.summary_uk : program.summary_en) + " (urok " +
                    UROK_VERSION + ")\n\n";
  if (uk) {
    out += "Запуск: " + name + "\n        " + name + " --help | --version\n\n";
  } else {
    out += "Usage: " + name + "\n       " + name + " --help | --version\n\n";
  }
  out += uk ? text.about_uk : text.about_en;
  out += uk ? "Інших аргументів програма не приймає: налаштування задають змінні оточення.\n\n"
            : "The program takes no other arguments: settings come from environment\nvariables.\n\n";

  constexpr std::size_t kKeyWidth = 19;
  out += uk ? "Клавіші:\n" : "Keys:\n";
  for (const Row& row : text.keys) AppendTable(out, Pick(row.what, language), uk ? row.uk : row.en, kKeyWidth);
  if (text.editing_keys) {
    for (const Row& row : kEditingKeys) AppendTable(out, row.what, uk ? row.uk : row.en, kKeyWidth);
  }

  out += uk ? "\nНалаштування (змінні оточення):\n" : "\nSettings (environment variables):\n";
  for (const std::string_view setting : text.settings) {
    for (const Row& row : kSettingRows) {
      const std::string_view what = row.what;
      if (what.substr(0, what.find('=')) != setting) continue;
      out += "  ";
      out += what;
      out += '\n';
      AppendTable(out, "", uk ? row.uk : row.en, 4);
    }
  }

  constexpr std::size_t kCodeWidth = 7;
  out += uk ? "\nКоди завершення:\n" : "\nExit codes:\n";
  for (const ExitRow& row : text.exits) AppendTable(out, row.code, uk ? row.uk : row.en, kCodeWidth);

  out += uk ? "\nДив. також: urok(7); посібник учителя teacher-guide.uk.md у теці\n"
              "документації urok (/usr/share/doc/urok).\n"
            : "\nSee also: urok(7); the teacher's guide teacher-guide.en.md in the urok\n"
              "documentation folder (/usr/share/doc/urok).\n";
  return out;
}

CommandLineOutcome ReadCommandLine(std::span<const std::string_view> args, const ProgramDescription& program,
                                   Language language) {
  CommandLineOutcome outcome;
  bool help = false;
  bool version = false;
  for (const std::string_view arg : args) {
    if (arg == "--help" || arg == "-h") {
      help = true;
    } else if (arg == "--version") {
      version = true;
    } else if (arg != "--") {
      const std::string name(program.name);
      outcome.run = false;
      outcome.code = kExitUsage;
      outcome.err = language == Language::kUkrainian
                        ? name + ": невідомий аргумент «" + Shown(arg) + "»; див. «" + name + " --help»\n"
                        : name + ": unknown argument '" + Shown(arg) + "'; see '" + name + " --help'\n";
      return outcome;
    }
  }
  if (help) {
    outcome.run = false;
    outcome.out = HelpText(program, language);
  } else if (version) {
    outcome.run = false;
    outcome.out = VersionText();
  }
  return outcome;
}

int PrintToStdout(std::string_view program, std::string_view text) {
  errno = 0;
  const bool written = std::fwrite(text.data(), 1, text.size(), stdout) == text.size();
  if (std::fflush(stdout) == 0 && written) return 0;
  const int error = errno;
  std::fprintf(stderr, "%.*s: cannot write to standard output: %s\n", static_cast<int>(program.size()),
               program.data(), error ? std::strerror(error) : "write error");
  return kExitOutputFailed;
}

int PrintHelp(const ProgramDescription& program) {
  return PrintToStdout(program.name, HelpText(program, MessageLanguageFromEnvironment()));
}

int PrintVersion(std::string_view program) { return PrintToStdout(program, VersionText()); }

void HandleCommandLine(int argc, char** argv, std::string_view program) {
  const ProgramDescription* description = FindProgram(program);
  if (description == nullptr) {
    std::fprintf(stderr, "urok: no description of the program %.*s\n", static_cast<int>(program.size()),
                 program.data());
    std::exit(70);
  }
  std::vector<std::string_view> args;
  for (int i = 1; i < argc; ++i) args.emplace_back(argv[i]);
  const CommandLineOutcome outcome = ReadCommandLine(args, *description, MessageLanguageFromEnvironment());
  if (outcome.run) return;
  int code = outcome.code;
  if (!outcome.out.empty()) {
    const int printed = PrintToStdout(program, outcome.out);
    if (printed != 0) code = printed;
  }
  if (!outcome.err.empty()) std::fputs(outcome.err.c_str(), stderr);
  std::exit(code);
}

}  // namespace urok
