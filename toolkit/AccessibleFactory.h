#pragma once

// Tells Qt's accessibility what the toolkit's own controls are: the gauge, the status line,
// the picture surfaces and paint boxes, the page control with its tabs and pages. Once per
// process; later calls do nothing.
void InstallAccessibleFactory();
