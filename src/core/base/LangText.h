// A text of the program as its (Chinese, English) pair, kept in tables of messages; the Lang*
// helpers take it whole.
#pragma once

struct CLangText {
    const char* zh;
    const char* en;
};
