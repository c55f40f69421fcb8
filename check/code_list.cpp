/*
 * Holds the code lists that the record checks look carrier, voucher kind and category values up
 * in. Each is constinit, so the constexpr constructor builds its lookup tables at compile time and
 * no initialisation runs at startup.
 */
#include "code_list.h"

namespace rk::codes {

// Built by the compiler: the checks ask them for every record.
constinit const CodeList kVersicherungstraeger(
    "11,12,13,14,15,16,17,18,19,04,20,21,22,23,24,25,26,27,28,29,50,91,92,93,94,95,96,2A,4A,4B,4C,4D,4E,4F,5A,5B,6A,"
    "7A,7B,7C,8A,8B,8C,8D,9A,05");
// A one-character value is answered from the one-byte table: "3" is found here, "7" is not.
constinit const CodeList kScheinarten("1,2,3,4,5,6");
constinit const CodeList kScheinartenZuweisung("2,4");
constinit const CodeList kKategorien(
    "01,05,07,20,21,22,23,24,25,26,29,30,31,32,33,34,35,36,37,38,39,40,41,42,43,44,45,46,47,48,49,50,51,52,53,54,55,"
    "56,57,58,59,60,61,62,63,64,65,66,67,68,69,70,71,72,73,74,75,76,77,78,79,80,81,82,83,84,85,86,87,88,89,90,91,92,"
    "93,94,95,96,97,98,99");
constinit const CodeList kKategorienVt92Vt93(
    "31,33,34,41,47,49,56,57,63,64,65,66,67,68,69,70,71,73,75,76,77,78,79,80,82,83,84,85,86,88,90,91,92,93,94,95,98,"
    "99");
constinit const CodeList kKategorien60bis99(
    "60,61,62,63,64,65,66,67,68,69,70,71,72,73,74,75,76,77,78,79,80,81,82,83,84,85,86,87,88,89,90,91,92,93,94,95,"
    "96,97,98,99");

}  // namespace rk::codes
