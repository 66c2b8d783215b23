// Matrix product and inverse: the two Mat4 operations every node transform and camera goes through.
#include <benchmark/benchmark.h>

#include "math/Mat4.h"

namespace {

// Times the product and the inverse on one sample matrix that moves, turns and scales. None of its
// scale factors is zero, so it has the inverse that the product benchmarks use as their second
// operand.
gx::Mat4 sampleMatrix() {
    gx::Mat4 m;
    gx::Mat4::createTranslation(5.0f, -3.0f, 2.0f, &m);
    m.rotate(gx::Vec3(1.0f, 2.0f, 3.0f), 0.7f);
    m.scale(2.0f, 0.5f, 3.0f);
    return m;
}

void BM_Mat4Multiply(benchmark::State& state) {
    const gx::Mat4 a = sampleMatrix();
    gx::Mat4 b = a.getInversed();
    gx::Mat4 dst;
    for (auto _ : state) {
        // Passing b as non-const makes the compiler assume it changed, so the product cannot be
        // computed once ahead of the loop.
        benchmark::DoNotOptimize(b);
        gx::Mat4::multiply(a, b, &dst);
        benchmark::DoNotOptimize(dst);
    }
}
BENCHMARK(BM_Mat4Multiply);

void BM_Mat4MultiplyInPlace(benchmark::State& state) {
    const gx::Mat4 a = sampleMatrix();
    const gx::Mat4 inv = a.getInversed();
    gx::Mat4 m = a;
    for (auto _ : state) {
        // Alternating with the inverse keeps the values bounded over millions of iterations.
        m.multiply(inv);
        m.multiply(a);
        benchmark::DoNotOptimize(m);
    }
    // One iteration does two products, so the item rate counts single ones.
    state.SetItemsProcessed(2 * state.iterations());
}
BENCHMARK(BM_Mat4MultiplyInPlace);

void BM_Mat4Inverse(benchmark::State& state) {
    // m is not reset between rounds: each one starts from what the previous inverse() left in it.
    gx::Mat4 m = sampleMatrix();
    for (auto _ : state) {
        benchmark::DoNotOptimize(m.inverse());
        benchmark::DoNotOptimize(m);
    }
}
BENCHMARK(BM_Mat4Inverse);

void BM_Mat4GetInversed(benchmark::State& state) {
    const gx::Mat4 m = sampleMatrix();
    for (auto _ : state) {
        gx::Mat4 inv = m.getInversed();
        benchmark::DoNotOptimize(inv);
    }
}
BENCHMARK(BM_Mat4GetInversed);

} // namespace

BENCHMARK_MAIN();
