#pragma once
// The whole software graphics interface.
#include <platform/gdi/bitmap.h>
#include <platform/gdi/blit.h>
#include <platform/gdi/brush.h>
#include <platform/gdi/colour.h>
#include <platform/gdi/dc.h>
#include <platform/gdi/dib.h>
#include <platform/gdi/font.h>
#include <platform/gdi/object.h>
#include <platform/gdi/palette.h>
#include <platform/gdi/region.h>
#include <platform/gdi/screen.h>
#include <platform/gdi/stretch.h>
#include <platform/gdi/text.h>
#include <platform/gdi/transparent.h>
