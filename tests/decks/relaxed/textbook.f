      program table
* squares and cubes, typed in from a textbook

      integer n, i
      real sq, cu
      read *, n
      print 100
  100 format (1h1, 20hTable of powers     )
      do 10 i = 1, n
         sq = i**2
         cu = i**3
         print 200, i, sq, cu
   10 continue
  200 format (1x, i5, 2f12.1)
      if (n .le. 0) print *, 'Nothing to show, n = ', n
      write (6, *) 'Done'
      stop
      end