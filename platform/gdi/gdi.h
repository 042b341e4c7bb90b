#pragma once
// The whole software graphics interface.
#include <platform/gdi/objects/bitmap.h>
#include <platform/gdi/objects/brush.h>
#include <platform/gdi/objects/colour.h>
#include <platform/gdi/objects/dc.h>
#include <platform/gdi/objects/dib.h>
#include <platform/gdi/objects/object.h>
#include <platform/gdi/objects/palette.h>
#include <platform/gdi/objects/region.h>
#include <platform/gdi/objects/screen.h>
#include <platform/gdi/raster/blit.h>
#include <platform/gdi/raster/stretch.h>
#include <platform/gdi/raster/transparent.h>
#include <platform/gdi/text/font.h>
#include <platform/gdi/text/text.h>
