// The question bank of the 2004-2005 informatics control test: 36 records,
// B01 to B36, in bank order. Every text is stored exactly as the programs show
// it: leading blanks, double blanks, look-alike Latin and Cyrillic letters and
// misspellings included. The Ukrainian i is the Latin i throughout.
//
// Unless a record says otherwise, its heading stands on row 2 of the question
// box, it has one text line and each option is one line: the indent, the
// option's digit, a point, three blanks and the option text.
#pragma once

#include <array>

#include "codepage/cp866.h"
#include "testrunner/records.h"

namespace urok::editions {

using namespace urok::literals;

// Holds the question records as constants, with a pointer table over them; nothing here runs. The
// editions list the addresses of these records in their own ask-orders, so an edit to a record
// shows in every edition that points at it. The field `correct` is the option's number as shown,
// counted from 1 and not an array index: 2 here means the second option. Because the constants are
// inline, a record has one address across translation units, and NameOf depends on that when it
// compares pointers. The facts in all_records.h repeat position, indent and answer and hash the
// texts, so they must follow any change.
inline constexpr QuestionRecord B01 = {
    .id = "B01",
    .text_col = 22,
    .text_row = 4,
    .text_lines = {"1 кБайт дорiвнює ..."_cp},
    .options = {{
        {{"            1.   0 або 1"_cp}},
        {{"            2.   1024 байти"_cp}},
        {{"            3.   8 бiтiв"_cp}},
        {{"            4.   1024 бiти"_cp}},
    }},
    .correct = 2,
};

// Shares its four options, in the same order, with B01 and B03; only the question and `correct`
// differ. The answers are 2, 3 and 1, so reordering the options in one record means renumbering
// its answer, and it cannot be copied from a neighbour.
inline constexpr QuestionRecord B02 = {
    .id = "B02",
    .text_col = 22,
    .text_row = 4,
    .text_lines = {"1 байт дорiвнює ..."_cp},
    .options = {{
        {{"            1.   0 або 1"_cp}},
        {{"            2.   1024 байти"_cp}},
        {{"            3.   8 бiтiв"_cp}},
        {{"            4.   1024 бiти"_cp}},
    }},
    .correct = 3,
};

// The blanks inside and around the spaced-out word are part of the stored text: they take up
// columns and enter the text hash. The line is 24 characters long and covers columns 22 to 45.
inline constexpr QuestionRecord B03 = {
    .id = "B03",
    .text_col = 22,
    .text_row = 4,
    .text_lines = {"1   б i т   дорiвнює ..."_cp},
    .options = {{
        {{"            1.   0 або 1"_cp}},
        {{"            2.   1024 байти"_cp}},
        {{"            3.   8 бiтiв"_cp}},
        {{"            4.   1024 бiти"_cp}},
    }},
    .correct = 1,
};

// Option 2 takes two rows; its second line stands under the option text.
inline constexpr QuestionRecord B04 = {
    .id = "B04",
    .text_col = 22,
    .text_row = 4,
    .text_lines = {"Яке призначення має  п р о ц е с о р ?"_cp},
    .options = {{
        {{"            1.   Для введення iнформацiї, поданої у звичайнiй формi"_cp}},
        {{"            2.   Для керiвництва спiльною роботою всiх пристроїв,"_cp,
          "                 автоматичного виконання арифметичних операцiй"_cp},
         2},
        {{"            3.   Для зберiгання даних та програм"_cp}},
        {{"            4.   Керiвництва користувачем"_cp}},
    }},
    .correct = 2,
};

// Asks for the memory that is lost at power-off, the reverse of B06. The two questions differ by
// one small word, "не", and options 2 and 3 are the same in both, so the answer is 3 here and 2
// there.
inline constexpr QuestionRecord B05 = {
    .id = "B05",
    .text_col = 15,
    .text_row = 4,
    .text_lines = {"Який вид пам'ятi не зберiгається, якщо вимкнути ЕОМ?"_cp},
    .options = {{
        {{"            1.   Зовнiшня"_cp}},
        {{"            2.   Постiйна"_cp}},
        {{"            3.   Оперативна"_cp}},
        {{"            4.   Будь-яка"_cp}},
    }},
    .correct = 3,
};

// External memory also keeps its contents without power. Option 1 therefore has to differ from
// B05's: with "Зовнiшня" there would be two right answers, and `correct` holds a single number.
inline constexpr QuestionRecord B06 = {
    .id = "B06",
    .text_col = 15,
    .text_row = 4,
    .text_lines = {"Який вид пам'ятi зберiгається, якщо вимкнути ЕОМ?"_cp},
    .options = {{
        {{"            1.   Внутрiшня"_cp}},
        {{"            2.   Постiйна"_cp}},
        {{"            3.   Оперативна"_cp}},
        {{"            4.   За бажанням користувача"_cp}},
    }},
    .correct = 2,
};

// The first three options match B06, but external memory takes the fourth place and is the answer.
// The 65 characters from column 5 end at column 69, inside the question box.
inline constexpr QuestionRecord B07 = {
    .id = "B07",
    .text_col = 5,
    .text_row = 4,
    .text_lines = {"Яка пам'ять призначена для тривалого зберiгання даних та програм?"_cp},
    .options = {{
        {{"            1.   Внутрiшня"_cp}},
        {{"            2.   Постiйна"_cp}},
        {{"            3.   Оперативна"_cp}},
        {{"            4.   Зовнiшня"_cp}},
    }},
    .correct = 4,
};

// The question text is identical to B09's, so the text alone does not identify a record; the
// pointer or the id does. A display is an output device too, so it must not join the printer among
// these options.
inline constexpr QuestionRecord B08 = {
    .id = "B08",
    .text_col = 10,
    .text_row = 4,
    .text_lines = {"Назвiть пристрiй, призначений для виведення iнформацiї?"_cp},
    .options = {{
        {{"            1.   Манiпулятор \"мишка\""_cp}},
        {{"            2.   Сканер"_cp}},
        {{"            3.   Принтер"_cp}},
        {{"            4.   Клавiатура"_cp}},
    }},
    .correct = 3,
};

// Options 1 and 2 repeat B08. The keyboard moves up to 3 and the display takes 4, which shifts the
// answer from 3 to 4. infotest_e asks B08 and B09 back to back, as questions 8 and 9.
inline constexpr QuestionRecord B09 = {
    .id = "B09",
    .text_col = 10,
    .text_row = 4,
    .text_lines = {"Назвiть пристрiй, призначений для виведення iнформацiї?"_cp},
    .options = {{
        {{"            1.   Манiпулятор \"мишка\""_cp}},
        {{"            2.   Сканер"_cp}},
        {{"            3.   Клавiатура"_cp}},
        {{"            4.   Дисплей"_cp}},
    }},
    .correct = 4,
};

// The closing word, "by the user", is what rules out the modem, which also brings data in. The 67
// characters from column 5 end at column 71, one short of the box's right edge at 72, so the text
// has room for just one more character.
inline constexpr QuestionRecord B10 = {
    .id = "B10",
    .text_col = 5,
    .text_row = 4,
    .text_lines = {"Назвiть пристрiй, призначений для введення iнформацiї користувачем?"_cp},
    .options = {{
        {{"            1.   Принтер"_cp}},
        {{"            2.   Манiпулятор \"мишка\""_cp}},
        {{"            3.   Модем"_cp}},
        {{"            4.   Дисплей"_cp}},
    }},
    .correct = 2,
};

// Same question as B10, with the keyboard as the input device instead of the mouse; offering both
// would make two options right. infotest_2002 asks B11_2002 in its place but still uses B10
// itself, so a wording change made to this pair does not reach both of its questions.
inline constexpr QuestionRecord B11 = {
    .id = "B11",
    .text_col = 5,
    .text_row = 4,
    .text_lines = {"Назвiть пристрiй, призначений для введення iнформацiї користувачем?"_cp},
    .options = {{
        {{"            1.   Принтер"_cp}},
        {{"            2.   Модем"_cp}},
        {{"            3.   Клавiатура"_cp}},
        {{"            4.   Дисплей"_cp}},
    }},
    .correct = 3,
};

// The options are indented by 14 blanks, not the 12 of B01 to B11, and the indent is checked as
// its own fact. "On paper" is the part of the question that would exclude a display.
inline constexpr QuestionRecord B12 = {
    .id = "B12",
    .text_col = 5,
    .text_row = 4,
    .text_lines = {"Пристрiй,призначений для виведення на папiр символьної iнформацiї"_cp},
    .options = {{
        {{"              1.   Клавiатура"_cp}},
        {{"              2.   Манiпулятор \"мишка\""_cp}},
        {{"              3.   Сканер"_cp}},
        {{"              4.   Принтер"_cp}},
    }},
    .correct = 4,
};

// Options 2 and 3 differ by a single letter, "введення" (input) against "виведення" (output).
// Changing that letter would swap their meanings and leave `correct` pointing at the wrong one.
inline constexpr QuestionRecord B13 = {
    .id = "B13",
    .text_col = 19,
    .text_row = 4,
    .text_lines = {"Призначенння сканера."_cp},
    .options = {{
        {{"     1.   Для зберiгання iнформацiї в графiчному виглядi"_cp}},
        {{"     2.   Для введення iнформацiї в графiчному виглядi"_cp}},
        {{"     3.   Для виведення iнформацiї в графiчному виглядi"_cp}},
        {{"     4.   Для виведення будь-якої iнформацiї"_cp}},
    }},
    .correct = 2,
};

// Forms a pair with B15: the same four options, but reading here and writing there. A floppy
// disk's write-protect tab stops writing and not reading, so the answer is "Нi", option 2.
inline constexpr QuestionRecord B14 = {
    .id = "B14",
    .text_col = 5,
    .text_row = 4,
    .text_lines = {"Чи можна заборонити зчитування iнформацiї з гнучкого диска?"_cp},
    .options = {{
        {{"      1.   Так"_cp}},
        {{"      2.   Нi"_cp}},
        {{"      3.   Залежить вiд типу диска"_cp}},
        {{"      4.   Залежить вiд програм, з якою працюєте"_cp}},
    }},
    .correct = 2,
};

// Here the tab does apply, so the answer is "Так", option 1. B16 and option 2 of B17 build on the
// same fact, that a protected disk cannot be written to.
inline constexpr QuestionRecord B15 = {
    .id = "B15",
    .text_col = 5,
    .text_row = 4,
    .text_lines = {"Чи можна заборонити запис iнформацiї на гнучкий диск"_cp},
    .options = {{
        {{"      1.   Так"_cp}},
        {{"      2.   Нi"_cp}},
        {{"      3.   Залежить вiд типу диска"_cp}},
        {{"      4.   Залежить вiд програм, з якою працюєте"_cp}},
    }},
    .correct = 1,
};

// The text stands on row 3, directly under the heading on row 2, and its 68 characters from column
// 2 end at column 69. infotest_d asks B16_d instead, which has its heading on row 1 and its text
// on row 2. "Нi" is option 3 here, not 2 as in B14 and B15.
inline constexpr QuestionRecord B16 = {
    .id = "B16",
    .text_col = 2,
    .text_row = 3,
    .text_lines = {"Запишеться вiрус на диск, якщо встановлена заборона запису на нього?"_cp},
    .options = {{
        {{"          1.   Так"_cp}},
        {{"          2.   Залежить вiд типу вiрусу"_cp}},
        {{"          3.   Нi"_cp}},
        {{"          4.   Залежить вiд типу диска"_cp}},
    }},
    .correct = 3,
};

// The only record with two text lines; each carries its own indent.
inline constexpr QuestionRecord B17 = {
    .id = "B17",
    .text_col = 2,
    .text_row = 3,
    .text_lines = {"    Чи можливе зараження власних файлiв на гнучкому диску,"_cp,
                   "     якщо в пам'ятi ЕОМ є вiрус?"_cp},
    .text_line_count = 2,
    .options = {{
        {{"      1.   Так, обов'язково"_cp}},
        {{"      2.   Нi, якщо втановлено захист вiд запису на диск"_cp}},
        {{"      3.   Невiдомо"_cp}},
        {{"      4.   Нiколи"_cp}},
    }},
    .correct = 2,
};

// 69 characters from column 5: the question mark falls one column past the
// right edge of the question box.
inline constexpr QuestionRecord B18 = {
    .id = "B18",
    .text_col = 5,
    .text_row = 4,
    .text_lines = {"Якщо пiд час перевiрки вiрус виявився на Вашiй дискетi, необхiдно...?"_cp},
    .options = {{
        {{"      1.   Знищити диск"_cp}},
        {{"      2.   Лiкувати антивiрусними програмами"_cp}},
        {{"      3.   Вилучити диск до найкращих часiв"_cp}},
        {{"      4.   Протерти поверхню антибiотиком"_cp}},
    }},
    .correct = 2,
};

// "Нi" comes before "Так" here, the reverse of B14 and B15, so "yes" is option 2. The double blank
// in option 4 counts towards the text hash. infotest_2002 asks B19_2002 in its place.
inline constexpr QuestionRecord B19 = {
    .id = "B19",
    .text_col = 10,
    .text_row = 4,
    .text_lines = {"Чи можливi вiруси в програмах на компакт-дисках?"_cp},
    .options = {{
        {{"      1.   Нi"_cp}},
        {{"      2.   Так"_cp}},
        {{"      3.   Тiльки в iграх"_cp}},
        {{"      4.   Тiльки в  Операцiйних системах"_cp}},
    }},
    .correct = 2,
};

// All six editions point at this record, including infotest_2002, where it stands between two
// variants, so an edit here reaches every program. The answer, 80, is the usual track count per
// side of a floppy disk.
inline constexpr QuestionRecord B20 = {
    .id = "B20",
    .text_col = 15,
    .text_row = 4,
    .text_lines = {"Вказати стандартну кiлькiсть дорiжок ГМД?"_cp},
    .options = {{
        {{"      1.   За бажанням ЕОМ"_cp}},
        {{"      2.   80"_cp}},
        {{"      3.   Невiдомо"_cp}},
        {{"      4.   Залежить вiд об'єму диска"_cp}},
    }},
    .correct = 2,
};

// Options 1 and 2 hold the Latin A (0x41), options 3 and 4 the Cyrillic С (0x91):
// alike on screen, different bytes.
inline constexpr QuestionRecord B21 = {
    .id = "B21",
    .text_col = 10,
    .text_row = 4,
    .text_lines = {"Вказати iм'я яке може мати гнучкий диск"_cp},
    .options = {{
        {{"        1.   A"_cp}},
        {{"        2.   A:"_cp}},
        {{"        3.   С:"_cp}},
        {{"        4.   С"_cp}},
    }},
    .correct = 2,
};

// Same option texts as B21, indented by 12: Latin A in options 1 and 2,
// Cyrillic С in options 3 and 4.
inline constexpr QuestionRecord B22 = {
    .id = "B22",
    .text_col = 10,
    .text_row = 4,
    .text_lines = {"Вказати iм'я яке може мати жорсткий диск"_cp},
    .options = {{
        {{"            1.   A"_cp}},
        {{"            2.   A:"_cp}},
        {{"            3.   С:"_cp}},
        {{"            4.   С"_cp}},
    }},
    .correct = 3,
};

// Option 1 holds the Latin A, option 2 the Latin F, options 3 and 4 the
// Cyrillic С.
inline constexpr QuestionRecord B23 = {
    .id = "B23",
    .text_col = 10,
    .text_row = 4,
    .text_lines = {"Вказати iм'я яке може мати компакт-диск"_cp},
    .options = {{
        {{"          1.   A:"_cp}},
        {{"          2.   F:"_cp}},
        {{"          3.   С:"_cp}},
        {{"          4.   С"_cp}},
    }},
    .correct = 2,
};

// B24_2002 has the same text hash but 3 as its answer, where this record has 4. The hash covers
// the texts and not the answer, so a matching hash does not show that two records are
// interchangeable.
inline constexpr QuestionRecord B24 = {
    .id = "B24",
    .text_col = 5,
    .text_row = 4,
    .text_lines = {"Вказати диск, до якого немає фiзичного доступу користувача"_cp},
    .options = {{
        {{"      1.   Гнучкий диск"_cp}},
        {{"      2.   Вiнчестер"_cp}},
        {{"      3.   Компакт-диск"_cp}},
        {{"      4.   Вiртуальний"_cp}},
    }},
    .correct = 4,
};

// 91 characters from column 2: the text runs on into the next row of the box.
inline constexpr QuestionRecord B25 = {
    .id = "B25",
    .text_col = 2,
    .text_row = 3,
    .text_lines = {"Програми,що забезпечують взаємодiю програм з апаратурою ЕОМ i користувачем, мають назву ..."_cp},
    .options = {{
        {{"      1.   Прикладнi програми"_cp}},
        {{"      2.   Контролюючi програми"_cp}},
        {{"      3.   Операцiйна система"_cp}},
        {{"      4.   Програми загального користування"_cp}},
    }},
    .correct = 3,
};

// "MscroSoft" in option 1 is how the program shows it.
inline constexpr QuestionRecord B26 = {
    .id = "B26",
    .text_col = 10,
    .text_row = 4,
    .text_lines = {"До операцiйної системи можна вiднести програму..."_cp},
    .options = {{
        {{"           1.   MscroSoft Paint"_cp}},
        {{"           2.   MicroSoft Word"_cp}},
        {{"           3.   MicroSoft Excel"_cp}},
        {{"           4.   Windows"_cp}},
    }},
    .correct = 4,
};

// The limit for a long file name in Windows is 255 characters. The wrong options 8 and 11 recall
// the older short names: 8 characters for the name, or 8 + 3 = 11 with the extension.
inline constexpr QuestionRecord B27 = {
    .id = "B27",
    .text_col = 5,
    .text_row = 4,
    .text_lines = {"Вказати максимальну кiлькiсть символiв в iменi файла Windows"_cp},
    .options = {{
        {{"             1.   8"_cp}},
        {{"             2.   255"_cp}},
        {{"             3.   Необмежена"_cp}},
        {{"             4.   11"_cp}},
    }},
    .correct = 2,
};

// infotest_e leaves this record out, so from here on its question numbers run one behind the bank:
// B29 is question 28 and B35 is question 34. The other five editions still ask it.
inline constexpr QuestionRecord B28 = {
    .id = "B28",
    .text_col = 13,
    .text_row = 4,
    .text_lines = {"Який знак роздiляє iм'я та розширення файла?"_cp},
    .options = {{
        {{"          1.   ! (знак оклику)"_cp}},
        {{"          2.   , (кома)"_cp}},
        {{"          3.   ? (знак питання)"_cp}},
        {{"          4.   . (крапка)"_cp}},
    }},
    .correct = 4,
};

// EXE is the one option here that a user can launch. COM or BAT, which B30 offers as wrong
// answers, would be a second right answer in this record.
inline constexpr QuestionRecord B29 = {
    .id = "B29",
    .text_col = 10,
    .text_row = 4,
    .text_lines = {"Яке розширення файлiв для запускних файлiв?"_cp},
    .options = {{
        {{"             1.   EXE"_cp}},
        {{"             2.   DOC"_cp}},
        {{"             3.   TXT"_cp}},
        {{"             4.   SYS"_cp}},
    }},
    .correct = 1,
};

// Three of the options, EXE, BAT and COM, are kinds of file that can be run, which leaves TXT as
// the answer. The 16-blank indent is the widest among the records.
inline constexpr QuestionRecord B30 = {
    .id = "B30",
    .text_col = 13,
    .text_row = 4,
    .text_lines = {"Вказати розширення для текстових файлiв?"_cp},
    .options = {{
        {{"                1.   EXE"_cp}},
        {{"                2.   TXT"_cp}},
        {{"                3.   BAT"_cp}},
        {{"                4.   COM"_cp}},
    }},
    .correct = 2,
};

// The question is an unfinished sentence that the options complete, as in B01 to B03, B25, B33 and
// B36, so a new option has to fit on grammatically after "на". infotest_d opens with this record.
inline constexpr QuestionRecord B31 = {
    .id = "B31",
    .text_col = 13,
    .text_row = 4,
    .text_lines = {"Розширення файла вказує на ..."_cp},
    .options = {{
        {{"      1.   Час створення"_cp}},
        {{"      2.   Тип файла"_cp}},
        {{"      3.   Каталог, у якому вiн зберiгається"_cp}},
        {{"      4.   Бажання користувача"_cp}},
    }},
    .correct = 2,
};

// A disk has a root directory as soon as it is formatted, while a subdirectory exists once
// somebody makes one, so option 3 is the one that must be present.
inline constexpr QuestionRecord B32 = {
    .id = "B32",
    .text_col = 10,
    .text_row = 4,
    .text_lines = {"Вказати каталог, що обов'язково присутнiй на диску."_cp},
    .options = {{
        {{"        1.   Надкаталог"_cp}},
        {{"        2.   Приватний"_cp}},
        {{"        3.   Кореневий"_cp}},
        {{"        4.   Пiдкаталог"_cp}},
    }},
    .correct = 3,
};

// Tracks and sectors are the physical layout of a disk and a document is itself a file; a
// directory is what groups files, hence option 4.
inline constexpr QuestionRecord B33 = {
    .id = "B33",
    .text_col = 6,
    .text_row = 4,
    .text_lines = {"Для зручного зберiгання файлiв на диску використовують ..."_cp},
    .options = {{
        {{"          1.   Дорiжку"_cp}},
        {{"          2.   Документ"_cp}},
        {{"          3.   Сектор"_cp}},
        {{"          4.   Каталог"_cp}},
    }},
    .correct = 4,
};

// A tree pictures how directories nest and a path names a place among them; the picture of a
// single directory is the folder, option 1.
inline constexpr QuestionRecord B34 = {
    .id = "B34",
    .text_col = 10,
    .text_row = 4,
    .text_lines = {"Вказати графiчне зображення каталогу."_cp},
    .options = {{
        {{"      1.   Папка"_cp}},
        {{"      2.   Шлях"_cp}},
        {{"      3.   Файл"_cp}},
        {{"      4.   Дерево"_cp}},
    }},
    .correct = 1,
};

// Offers the same four values as B27, but with the first two swapped: 255 is option 1 here and
// option 2 there, so the answers differ although the limit is the same. infotest_b and
// infotest_2002 open with this record.
inline constexpr QuestionRecord B35 = {
    .id = "B35",
    .text_col = 7,
    .text_row = 4,
    .text_lines = {"Вказати максимальну кiлькiсть символiв в iменi папки Windows."_cp},
    .options = {{
        {{"            1.   255"_cp}},
        {{"            2.   8"_cp}},
        {{"            3.   Необмежена"_cp}},
        {{"            4.   11"_cp}},
    }},
    .correct = 1,
};

// infotest_e holds this address twice, so one mistaken belief can cost two points: with the other
// 34 answers right, missing both showings gives 34, which falls in the 33 to 35 band and earns 11.
// Code that looks up a question's position by its record pointer would find two places in that
// edition.
inline constexpr QuestionRecord B36 = {
    .id = "B36",
    .text_col = 15,
    .text_row = 4,
    .text_lines = {"Програма Windows є ..."_cp},
    .options = {{
        {{"      1.   Однозадачною"_cp}},
        {{"      2.   Двозадачною"_cp}},
        {{"      3.   Багатозадачною"_cp}},
        {{"      4.   Може виконати 255 задач"_cp}},
    }},
    .correct = 3,
};

// The whole bank in bank order: kBank[0] is B01, kBank[35] is B36.
inline constexpr std::array<const QuestionRecord*, 36> kBank = {
    &B01, &B02, &B03, &B04, &B05, &B06, &B07, &B08, &B09, &B10, &B11, &B12,
    &B13, &B14, &B15, &B16, &B17, &B18, &B19, &B20, &B21, &B22, &B23, &B24,
    &B25, &B26, &B27, &B28, &B29, &B30, &B31, &B32, &B33, &B34, &B35, &B36,
};

}  // namespace urok::editions
