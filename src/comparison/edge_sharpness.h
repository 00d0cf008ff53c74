#pragma once

namespace orvanta {

// How sharp the sharpest region of a grey picture is, from 0 (no edge at all) to about 1.
//
// Along each of four directions (across, down and both diagonals) every strong edge is read as
// the step between two neighbours against the whole rise of the edge over eight samples: a sharp
// edge climbs most of its height in one step, a blurred one spreads it out. A ratio of two
// differences of the same picture does not follow its exposure or contrast, so a dark but sharp
// photo measures as its bright twin. In every region (128 samples square, half overlapping) each
// direction's edges give their 98th percentile, and the region is as sharp as its blurriest
// direction, so motion blur along any direction counts. The photo is as sharp as its sharpest
// region: a sharp subject before a soft background is sharp.
//
// `grey` holds `width` × `height` levels from 0 to 1, row after row.
double edgeSharpness(const float* grey, int width, int height);

} // namespace orvanta
