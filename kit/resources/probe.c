// SPDX-License-Identifier: MIT
/* A program that does nothing: it exists to carry resources, so that the
 * resource writer and kit-listres can be checked against a real executable. */
int main(void)
{
	return 0;
}
