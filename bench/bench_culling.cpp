// Culling: Camera::isVisibleInFrustum over 100,000 boxes while the camera turns every pass,
// beside a plain loop doing the same six plane tests over the same boxes in a flat float
// array, its planes taken from the same camera's view-projection.
#include <benchmark/benchmark.h>

#include <cmath>
#include <random>
#include <vector>

#include "3d/Camera.h"
#include "math/AABB.h"

namespace {

// Counts visible boxes in two ways, through the engine's camera and with planes worked out by
// hand. Both timed functions build their boxes from one fixed seed and their camera from one
// helper, and both turn the camera inside the timed loop, so frustum work is measured on each
// side. The count goes to the benchmark library so that the tests cannot be dropped as unused.
constexpr int kBoxes = 100000;

std::vector<gx::AABB> makeBoxes() {
    // The fixed seed gives both benchmarks the same cubes, so their early exits fall on the same
    // data.
    std::mt19937 random(7);
    std::uniform_real_distribution<float> place(-500.0f, 500.0f);
    std::uniform_real_distribution<float> side(0.5f, 20.0f);
    std::vector<gx::AABB> boxes;
    boxes.reserve(kBoxes);
    for (int i = 0; i < kBoxes; ++i) {
        const gx::Vec3 min(place(random), place(random), place(random));
        const float s = side(random);
        boxes.emplace_back(min, gx::Vec3(min.x + s, min.y + s, min.z + s));
    }
    return boxes;
}

gx::Camera* turningCamera() {
    gx::Camera* camera = gx::Camera::createPerspective(60.0f, 1.5f, 1.0f, 800.0f);
    // This reference belongs to the caller, who must pair it with a release, as both benchmarks do
    // after their loops.
    camera->retain();
    return camera;
}

void turn(gx::Camera* camera, int pass) {
    camera->setRotation3D(gx::Vec3(0.0f, static_cast<float>(pass % 360), 0.0f));
    // What every camera pass does first: the view change marks the frustum stale.
    camera->getViewMatrix();
}

void BM_CameraIsVisibleInFrustum(benchmark::State& state) {
    const std::vector<gx::AABB> boxes = makeBoxes();
    gx::Camera* camera = turningCamera();
    int pass = 0;
    for (auto _ : state) {
        turn(camera, pass++);
        int visible = 0;
        for (const gx::AABB& box : boxes)
            visible += camera->isVisibleInFrustum(box) ? 1 : 0;
        benchmark::DoNotOptimize(visible);
    }
    state.SetItemsProcessed(state.iterations() * kBoxes);
    camera->release();
}
BENCHMARK(BM_CameraIsVisibleInFrustum)->Unit(benchmark::kMicrosecond);

void BM_PlainSixPlaneLoop(benchmark::State& state) {
    const std::vector<gx::AABB> boxes = makeBoxes();
    std::vector<float> flat;
    flat.reserve(boxes.size() * 6);
    for (const gx::AABB& box : boxes) {
        const float values[6] = {box._min.x, box._min.y, box._min.z, box._max.x, box._max.y, box._max.z};
        flat.insert(flat.end(), values, values + 6);
    }
    gx::Camera* camera = turningCamera();
    int pass = 0;
    for (auto _ : state) {
        turn(camera, pass++);
        const float* m = camera->getViewProjectionMatrix().m;
        float planes[6][4];
        for (int r = 0; r < 3; ++r) {
            for (int s = 0; s < 2; ++s) {
                const float sign = s == 0 ? 1.0f : -1.0f;
                float* p = planes[2 * r + s];
                // The matrix is column-major, so m[3], m[7], m[11], m[15] is its last row. Adding
                // or subtracting row r gives a pair of planes: r = 2 fills planes 4 and 5. The
                // normal is negated so that a positive result in the test below means outside.
                p[0] = -(m[3] + sign * m[r]);
                p[1] = -(m[7] + sign * m[r + 4]);
                p[2] = -(m[11] + sign * m[r + 8]);
                p[3] = m[15] + sign * m[r + 12];
                const float k = 1.0f / std::sqrt(p[0] * p[0] + p[1] * p[1] + p[2] * p[2]);
                for (float& value : planes[2 * r + s])
                    value *= k;
            }
        }
        int visible = 0;
        for (size_t b = 0; b < flat.size(); b += 6) {
            const float* box = &flat[b];
            bool outside = false;
            for (const float* p : planes) {
                // Picks the corner lying least far along the normal; if even that one is outside,
                // the whole box is. For normal (1, 0, 0) and distance 10, a box from x = 12 to 15
                // gives 12 - 10 = 2 and is culled, while one from 8 to 15 gives -2 and passes this
                // plane.
                const float x = p[0] < 0.0f ? box[3] : box[0];
                const float y = p[1] < 0.0f ? box[4] : box[1];
                const float z = p[2] < 0.0f ? box[5] : box[2];
                if (p[0] * x + p[1] * y + p[2] * z - p[3] > 0.0f) {
                    outside = true;
                    break;
                }
            }
            visible += outside ? 0 : 1;
        }
        benchmark::DoNotOptimize(visible);
    }
    state.SetItemsProcessed(state.iterations() * kBoxes);
    camera->release();
}
BENCHMARK(BM_PlainSixPlaneLoop)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
