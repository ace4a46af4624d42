#pragma once

// Tells Qt's accessibility what the toolkit's own controls are: the gauge, the status line,
// the picture surfaces and paint boxes, the page control with its tabs and pages. Once per
// process; later calls do nothing. Each of those controls calls it as it is made: Qt keeps
// what it first learns of a control, and it may ask while the control is being built.
void InstallAccessibleFactory();
