/*
 * Maps a data type number to its display name through one switch that keeps no state. The names
 * are not unique: 7 and 133 both give "date", 134 and 135 both give "time", so a name cannot be
 * turned back into its number.
 */
#include "query/type_names.h"

std::string GetTypeName(long type) {
    // A negative number wraps to a large unsigned one and so is "unknown".
    switch (static_cast<unsigned long>(type)) {
        case 0:
            return "Empty";
        case 2:
            return "small integer";
        case 3:
            return "integer";
        case 4:
            return "single";
        case 5:
            return "double";
        case 6:
            return "currency";
        case 7:
            return "date";
        case 8:
            return "string";
        case 9:
            return "dispatch id";
        case 10:
            return "error";
        case 11:
            return "boolean";
        case 12:
            return "variant";
        // A type with a number of its own; code that looks for unlisted types must compare with
        // the whole word "unknown", not with the start of the name.
        case 13:
            return "unknown interface";
        case 14:
            return "decimal";
        case 16:
            return "tiny integer";
        case 17:
            return "unsigned tiny integer";
        case 18:
            return "unsigned small integer";
        case 19:
            return "unsigned integer";
        case 20:
            return "big integer";
        case 21:
            return "unsigned big integer";
        case 72:
            return "GUID";
        case 128:
            return "binary";
        case 129:
            return "char";
        case 130:
            return "wide char";
        case 131:
            return "numeric";
        case 132:
            return "user defined";
        case 133:
            return "date";
        case 134:
            return "time";
        case 135:
            return "time";  // a date and time stamp, named like a time of day
        case 200:
            return "varchar";
        case 201:
            return "long varchar";
        case 202:
            return "wide varchar";
        case 203:
            return "long wide varchar";
        case 204:
            return "var binary";
        case 205:
            return "long var binary";
        // Reached by the gaps in the table too, such as 1, 15 and 136. Where long has 64 bits, -1
        // arrives as 18446744073709551615, which matches no case.
        default:
            return "unknown";
    }
}
