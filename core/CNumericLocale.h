#pragma once

#include <locale.h>

// Qt gives the process the desktop's locale, which may write a decimal comma;
// the files, table and reports always use a decimal point. Scoped to the
// calling thread only.
class CNumbers {
public:
    CNumbers() : previous_(Locale() != nullptr ? ::uselocale(Locale()) : nullptr) {}
    ~CNumbers() {
        if (previous_ != nullptr) ::uselocale(previous_);
    }
    CNumbers(const CNumbers&) = delete;
    CNumbers& operator=(const CNumbers&) = delete;

private:
    static locale_t Locale() {
        static const locale_t c = ::newlocale(LC_NUMERIC_MASK, "C", nullptr);
        return c;
    }
    locale_t previous_;
};
