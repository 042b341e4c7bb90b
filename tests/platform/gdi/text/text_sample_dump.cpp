// Prints the description of the text sample (text_sample.h), drawn with the font set that this
// process finds: the tests run it with other font folders than their own.
#include <cstdio>

#include "text_sample.h"

int main() {
    std::fputs(text_test::DescribeSample().c_str(), stdout);
    return 0;
}
