/*
 * Feeds a recording's analysis and frames to a picture and renders that as SVG text in the
 * document layout.
 */
#include "app/convert/trajectory_plot.h"

#include "picture/picture_layout.h"
#include "picture/svg.h"

namespace vantrel {

TrajectoryPlot::TrajectoryPlot(const Analysis& analysis, std::string_view name)
    : picture_(analysis, std::string(name), kColumns) {}

std::string TrajectoryPlot::svg() const {
  return svgOf(drawPicture(picture_, documentLayout()));
}

}  // namespace vantrel
