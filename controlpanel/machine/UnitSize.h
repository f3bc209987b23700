#pragma once
// The display unit of the control panel.

enum TUnitSize { UsInches = 0, EuMillimeter = 1 };
