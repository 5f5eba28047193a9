#pragma once
// Polynomials through a few neighbouring points: the fit, its value and its
// derivative, and ft_interpolate, which moves a sampled curve onto another
// scale piece by piece. A polynomial of degree n is n + 1 coefficients,
// coefficient i belonging to x^i.

// The polynomial through the degree + 1 points; false when the points admit
// none (a zero pivot) or it misses one of them by more than 0.001, absolute
// or relative.
bool PolynomialFit(const double* x, const double* y, double* coefficients, int degree);
double PolynomialValue(const double* coefficients, int degree, double x);
// Coefficients 0 .. degree - 1 become those of the derivative.
void PolynomialDerivative(double* coefficients, int degree);

// Fills newData (one value per point of newScale) from data on oldScale;
// false after a message to the error file, newData then partly filled.
bool ft_interpolate(const double* data, double* newData, const double* oldScale, int oldLength, const double* newScale,
                    int newLength, int degree);
