// The error box from its construction to its first paint done, for texts of
// growing length, each a conversion message quoting a text of digits (one
// word) or of blanks with a letter at the end. Needs a display:
//   tests/ui/xvfb/with-own-xvfb 1280x1024x24 build/release/bench/ui/error_box_bench
#include "app/error_display.h"

#include <QApplication>
#include <QCoreApplication>

#include <benchmark/benchmark.h>

namespace {

QString Message(qsizetype length, bool digits) {
    QString text(length, u' ');
    for (qsizetype i = 0; i < length; ++i) {
        if (digits) text[i] = QChar(static_cast<char16_t>(u'1' + i % 9));
    }
    if (!digits) text.back() = u'x';
    return u'\'' + text + QStringLiteral("' is not a valid floating point value.");
}

void ShowAndPaint(benchmark::State& state, bool digits) {
    const QString message = Message(state.range(0), digits);
    for (auto _ : state) {
        roots::app::ErrorBox box(QStringLiteral("roots"), message, nullptr);
        box.show();
        // Until the box is laid out and painted: no more events pending.
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
        benchmark::DoNotOptimize(box.TextView()->document());
    }
    state.SetComplexityN(state.range(0));
}

void BM_ErrorBoxDigits(benchmark::State& state) { ShowAndPaint(state, true); }
void BM_ErrorBoxBlanks(benchmark::State& state) { ShowAndPaint(state, false); }

BENCHMARK(BM_ErrorBoxDigits)->RangeMultiplier(8)->Range(64, 1 << 20)->Unit(benchmark::kMillisecond)->Complexity();
BENCHMARK(BM_ErrorBoxBlanks)->RangeMultiplier(8)->Range(64, 1 << 20)->Unit(benchmark::kMillisecond)->Complexity();

}  // namespace

int main(int argc, char* argv[]) {
    QApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
