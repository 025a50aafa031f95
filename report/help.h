// --help of urok-results: its usage and options. The first line and the exit
// codes come from its description (programs.cmake).
#pragma once

#include "platform/command_line.h"

namespace urok::report {

// Holds the help texts as one compile-time constant, usage and description each in Ukrainian and
// English. Nothing here parses options, so a new or changed option has to be written into the
// usage and the description of both languages by hand. Adjacent string literals are joined without
// a separator, so each line carries its own \n, and the leading blanks keep the option column
// aligned. The initialisers have to follow the order in which ProgramHelp declares its members. As
// an inline variable it can be included from several sources and remain a single object.
inline constexpr ProgramHelp kHelp{
    .usage_uk =
    "Запуск: urok-results [--program НАЗВА] [--since РРРР-ММ-ДД] [--surname ТЕКСТ]\n"
    "                     [--html ФАЙЛ [--force]] [--csv] [--items] ЖУРНАЛ...\n"
    "        urok-results --init ФАЙЛ\n"
    "        urok-results --help | --version\n",
    .usage_en =
    "Usage: urok-results [--program NAME] [--since YYYY-MM-DD] [--surname TEXT]\n"
    "                    [--html FILE [--force]] [--csv] [--items] JOURNAL...\n"
    "       urok-results --init FILE\n"
    "       urok-results --help | --version\n",
    .about_uk =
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
    "уже прочитаний, пропускається і теж згадується там.\n",
    .about_en =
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
    "left out and counted there too.\n",
};

}  // namespace urok::report
