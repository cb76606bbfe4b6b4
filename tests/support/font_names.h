// KALTO III's font table: the name of each host code 20 to 9F, line by
// line, written out here for the tests to hold the program's names against.
#pragma once

inline const char* const kFontNames[128] = {
    "Space", "expl mark", "doub quote", "pound sign", "dollar sign", "percent", "ampersand",
    "apostrophe", "left paren", "right paren", "asterisk", "plus sign", "comma", "dash", "period",
    "f slash", "0", "1", "2", "3", "4", "5", "6", "7", "8", "9", "colon", "s colon", "l than",
    "equals", "g than", "ques mk", "at sign", "A", "B", "C", "D", "E", "F", "G", "H", "I", "J",
    "K", "L", "M", "N", "O", "P", "Q", "R", "S", "T", "U", "V", "W", "X", "Y", "Z", "l brkt",
    "bslash", "r brkt", "circumf", "underl", "grave", "a", "b", "c", "d", "e", "f", "g", "h",
    "i", "j", "k", "l", "m", "n", "o", "p", "q", "r", "s", "t", "u", "v", "w", "x", "y", "z",
    "l brc", "vert", "r brc", "tilde", "", "not used", "a-ring", "A-ring", "c-cedilla",
    "C-cedilla", "ae-ligit", "AE-ligit", "y-umlaut", "N-tilde", "a-acute", "not used",
    "e-acute", "i-acute", "not used", "o-acute", "u-acute", "a-umlaut", "e-umlaut", "i-umlaut",
    "o-umlaut", "u-umlaut", "a-circumfl", "e-circumfl", "i-circumfl", "o-circumfl",
    "u-circumfl", "a-grave", "e-grave", "i-grave", "o-grave", "u-grave", "n-tilde",
};
