// The three built-in solutions: their menu captions and their step scripts.
#include "solutions.h"

#include "engine/texts.h"

namespace replay {

namespace {

// Each script clears the board from the home arrangement and wins with its last line. Lines
// are joined by CR LF with none after the last.
constexpr std::string_view kScript1 =
    "1,91\r\n91,11\r\n91,12\r\n91,13\r\n91,14\r\n91,15\r\n91,16\r\n91,17\r\n91,18\r\n91,19\r\n"
    "91,20\r\n91,12\r\n91,21\r\n91,22\r\n91,23\r\n91,24\r\n91,25\r\n91,26\r\n91,27\r\n91,28\r\n"
    "91,29\r\n91,30\r\n91,22\r\n91,31\r\n91,32\r\n91,33\r\n91,34\r\n91,35\r\n91,36\r\n91,37\r\n"
    "91,38\r\n91,39\r\n91,40\r\n91,32\r\n91,41\r\n91,42\r\n91,43\r\n91,44\r\n91,45\r\n91,46\r\n"
    "91,47\r\n91,48\r\n91,49\r\n91,50\r\n91,42\r\n91,51\r\n91,52\r\n91,53\r\n91,54\r\n91,55\r\n"
    "91,56\r\n91,57\r\n91,58\r\n91,59\r\n91,60\r\n91,52\r\n91,61\r\n91,62\r\n91,63\r\n91,64\r\n"
    "91,65\r\n91,66\r\n91,67\r\n91,68\r\n91,69\r\n91,70\r\n91,62\r\n91,71\r\n91,72\r\n91,73\r\n"
    "91,74\r\n91,75\r\n91,76\r\n91,77\r\n91,78\r\n91,79\r\n91,80\r\n91,72\r\n91,81\r\n91,82\r\n"
    "91,83\r\n91,84\r\n91,85\r\n91,86\r\n91,87\r\n91,88\r\n91,89\r\n91,90\r\n99,93\r\n99,94\r\n"
    "99,95\r\n99,96\r\n99,97\r\n99,98\r\n100,98\r\n82,1\r\n84,89\r\n1,90\r\n90,89\r\n89,1\r\n"
    "1,88\r\n82,100\r\n88,87\r\n87,1\r\n1,86\r\n86,85\r\n85,1\r\n1,84\r\n84,100\r\n1,99\r\n"
    "1,99";

// Read line by line, this script has 101 steps, the count its caption names. Each line is a pair
// of tile numbers, and the leading zeros change nothing: the reader reads a field as decimal, as
// atof does, so "01,11" is the step (1, 11) and "09,01" is (9, 1). Its last line repeats the line
// before it, as in the other two scripts. No CR LF follows it, yet the reader still counts it as a
// line.
constexpr std::string_view kScript2 =
    "01,11\r\n01,21\r\n01,31\r\n01,41\r\n01,51\r\n01,61\r\n01,71\r\n01,81\r\n01,91\r\n02,11\r\n"
    "02,21\r\n02,31\r\n02,41\r\n02,51\r\n02,61\r\n02,71\r\n02,81\r\n02,91\r\n03,11\r\n03,21\r\n"
    "03,31\r\n03,41\r\n03,51\r\n03,61\r\n03,71\r\n03,81\r\n03,91\r\n04,11\r\n04,21\r\n04,31\r\n"
    "04,41\r\n04,51\r\n04,61\r\n04,71\r\n04,81\r\n04,91\r\n05,11\r\n05,21\r\n05,31\r\n05,41\r\n"
    "05,51\r\n05,61\r\n05,71\r\n05,81\r\n05,91\r\n06,11\r\n06,21\r\n06,31\r\n06,41\r\n06,51\r\n"
    "06,61\r\n06,71\r\n06,81\r\n06,91\r\n07,11\r\n07,21\r\n07,31\r\n07,41\r\n07,51\r\n07,61\r\n"
    "07,71\r\n07,81\r\n07,91\r\n08,11\r\n08,21\r\n08,31\r\n08,41\r\n08,51\r\n08,61\r\n08,71\r\n"
    "08,81\r\n09,11\r\n09,21\r\n09,31\r\n09,41\r\n09,51\r\n09,61\r\n09,71\r\n09,81\r\n10,81\r\n"
    "10,71\r\n10,61\r\n10,51\r\n10,41\r\n10,31\r\n10,21\r\n10,11\r\n02,09\r\n09,01\r\n99,09\r\n"
    "100,09\r\n99,03\r\n03,07\r\n99,04\r\n99,05\r\n99,06\r\n99,07\r\n99,07\r\n100,07\r\n01,99\r\n"
    "01,99";

// The first 91 lines match kScript2's, down to "100,09". From there this script takes 8 more
// lines, 99 in all as its caption names, against kScript2's 10. Nothing checks the numbers when
// the program is built: a number outside 1..engine::kTileCount would reach the driver's range
// prompt during the replay. A CR LF added after the last line would add no empty step, since the
// reader drops an empty piece after the last separator.
constexpr std::string_view kScript3 =
    "01,11\r\n01,21\r\n01,31\r\n01,41\r\n01,51\r\n01,61\r\n01,71\r\n01,81\r\n01,91\r\n02,11\r\n"
    "02,21\r\n02,31\r\n02,41\r\n02,51\r\n02,61\r\n02,71\r\n02,81\r\n02,91\r\n03,11\r\n03,21\r\n"
    "03,31\r\n03,41\r\n03,51\r\n03,61\r\n03,71\r\n03,81\r\n03,91\r\n04,11\r\n04,21\r\n04,31\r\n"
    "04,41\r\n04,51\r\n04,61\r\n04,71\r\n04,81\r\n04,91\r\n05,11\r\n05,21\r\n05,31\r\n05,41\r\n"
    "05,51\r\n05,61\r\n05,71\r\n05,81\r\n05,91\r\n06,11\r\n06,21\r\n06,31\r\n06,41\r\n06,51\r\n"
    "06,61\r\n06,71\r\n06,81\r\n06,91\r\n07,11\r\n07,21\r\n07,31\r\n07,41\r\n07,51\r\n07,61\r\n"
    "07,71\r\n07,81\r\n07,91\r\n08,11\r\n08,21\r\n08,31\r\n08,41\r\n08,51\r\n08,61\r\n08,71\r\n"
    "08,81\r\n09,11\r\n09,21\r\n09,31\r\n09,41\r\n09,51\r\n09,61\r\n09,71\r\n09,81\r\n10,81\r\n"
    "10,71\r\n10,61\r\n10,51\r\n10,41\r\n10,31\r\n10,21\r\n10,11\r\n02,09\r\n09,01\r\n99,09\r\n"
    "100,09\r\n01,06\r\n01,05\r\n01,04\r\n01,03\r\n03,99\r\n03,100\r\n01,99\r\n01,99";

} // namespace

// The captions are translated where the menu shows them (context engine::texts::kContext).
const std::array<Solution, 3> kSolutions = {{
    {QUORVANE_TEXT("game", "1、作者：Dovrin - 步数：111步 - 亮点：91配对 - 录入时间：2010年9月1日"),
     kScript1},
    {QUORVANE_TEXT("game", "2、作者：Dovrin - 步数：101步 - 亮点：刷新上次他本人保持的纪录 - "
                           "录入时间：2010年9月2日"),
     kScript2},
    {QUORVANE_TEXT("game", "3、作者：Dovrin - 步数：99步 - 亮点：王者归来，继续刷新纪录 - "
                           "录入时间：2010年9月2日"),
     kScript3},
}};

} // namespace replay
