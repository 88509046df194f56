#pragma once

// The stages of the signal chain, in signal order.
#include "XStage.h"
#include "Preamp.h"
#include "VoicingFilters.h"
#include "ToneStack.h"
#include "PowerStage.h"
