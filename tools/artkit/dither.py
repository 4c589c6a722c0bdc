"""Ordered dithering: Bayer threshold matrices and the threshold of a pixel."""


def bayer_matrix(n):
    """The n x n Bayer matrix (n a power of two), entries 0 .. n*n - 1."""
    if n == 1:
        return [[0]]
    half = bayer_matrix(n // 2)
    size = n // 2
    return [[4 * half[y % size][x % size] + (0, 2, 3, 1)[(y // size) * 2 + (x // size)] for x in range(n)]
            for y in range(n)]


BAYER4 = bayer_matrix(4)
BAYER8 = bayer_matrix(8)


def bayer4(x, y):
    """Threshold of a pixel from the 4 x 4 matrix, 0 < t < 1."""
    return (BAYER4[y & 3][x & 3] + 0.5) / 16


def bayer8(x, y):
    """Threshold of a pixel from the 8 x 8 matrix, 0 < t < 1."""
    return (BAYER8[y & 7][x & 7] + 0.5) / 64
