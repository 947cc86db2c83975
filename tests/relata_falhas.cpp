// Beside each failure of a test that plays the terminal, what the last wait
// for a text that gave up saw on the screen: a changed text then fails with
// the screen's own words, not only with "Actual: false".
#include "terminal.h"

#include <gtest/gtest.h>
#include <iostream>

namespace {

struct mostra_a_tela : testing::EmptyTestEventListener {
    void OnTestPartResult(const testing::TestPartResult& r) override
    {
        if (!r.failed() || ultima_espera_sem_texto().empty()) return;
        std::cout << "  (" << ultima_espera_sem_texto() << ")\n" << std::flush;
    }
};

const bool registrado = [] {
    testing::UnitTest::GetInstance()->listeners().Append(new mostra_a_tela);
    return true;
}();

} // namespace
