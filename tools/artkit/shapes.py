"""Geometry tests of the drawing code."""


def in_polygon(px, py, pts):
    """Whether the point lies inside the polygon (even-odd rule)."""
    inside = False
    j = len(pts) - 1
    for i in range(len(pts)):
        xi, yi = pts[i]
        xj, yj = pts[j]
        if (yi > py) != (yj > py) and px < (xj - xi) * (py - yi) / (yj - yi) + xi:
            inside = not inside
        j = i
    return inside
