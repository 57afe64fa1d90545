C     MATRIX LIBRARY. THE OPERANDS A AND B AND THE RESULT C ARE
C     N BY N MATRICES IN BLANK COMMON; MATOP SELECTS THE OPERATION.
      SUBROUTINE MATOP(KODE, N)
      COMMON A(20,20), B(20,20), C(20,20)
      GO TO (10, 20, 30), KODE
C     ANY OTHER CODE CLEARS THE RESULT
      CALL MZERO(N)
      RETURN
   10 CALL MADD(N)
      RETURN
   20 CALL MMUL(N)
      RETURN
   30 CALL MTRANS(N)
      RETURN
      END

      SUBROUTINE MZERO(N)
      COMMON A(20,20), B(20,20), C(20,20)
      DO 10 I = 1, N
      DO 10 J = 1, N
   10 C(I,J) = 0.0
      RETURN
      END

      SUBROUTINE MADD(N)
      COMMON A(20,20), B(20,20), C(20,20)
      DO 10 I = 1, N
      DO 10 J = 1, N
      C(I,J) = A(I,J) + B(I,J)
   10 CONTINUE
      RETURN
      END

      SUBROUTINE MMUL(N)
      COMMON A(20,20), B(20,20), C(20,20)
      DOUBLE PRECISION S
      DO 20 I = 1, N
      DO 20 J = 1, N
      S = 0.0D0
      DO 10 K = 1, N
   10 S = S + DBLE(A(I,K))*DBLE(B(K,J))
      C(I,J) = SNGL(S)
   20 CONTINUE
      RETURN
      END

      SUBROUTINE MTRANS(N)
      COMMON A(20,20), B(20,20), C(20,20)
      COMMON /SCRTCH/ T
      IF (N - 1) 90, 90, 5
    5 DO 10 I = 1, N
      DO 10 J = I, N
      T = A(I,J)
      C(I,J) = A(J,I)
      C(J,I) = T
   10 CONTINUE
      RETURN
   90 C(1,1) = A(1,1)
      RETURN
      END

