#pragma once

#include <memory>

#include "host/ui/View.h"

namespace host {

class RunLoopTimer;

// A spinner: twelve spokes, the bright one going round on the main queue's clock while it
// animates; hidden while stopped unless told otherwise.
class ActivityIndicatorView : public View {
public:
    enum class Style { Medium, Large };

    explicit ActivityIndicatorView(Style style = Style::Medium);
    ~ActivityIndicatorView() override;

    Style style() const { return _style; }
    Color color() const { return _color; }
    void setColor(Color color);
    bool hidesWhenStopped() const { return _hidesWhenStopped; }
    void setHidesWhenStopped(bool hides);
    void startAnimating();
    void stopAnimating();
    bool isAnimating() const { return _timer != nullptr; }
    // Which spoke is brightest now, 0 to 11.
    int phase() const { return _phase; }

    Size intrinsicContentSize() const override;
    const char* className() const override { return "ActivityIndicatorView"; }

protected:
    void drawContent(cairo_t* cr, const Rect& bounds) const override;

private:
    Style _style;
    Color _color = Color::grey(0.5);
    bool _hidesWhenStopped = true;
    std::shared_ptr<RunLoopTimer> _timer;
    int _phase = 0;
};

} // namespace host
