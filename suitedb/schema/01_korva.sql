-- Service schema KORVA: session parameters, IN-lists, users and access rights.

-- Parameters a host leaves for a module in its own server session.
CREATE GLOBAL TEMPORARY TABLE KORVA.KORVA_SESSION (
  NAME     VARCHAR2(100) NOT NULL,
  C_VALUE  VARCHAR2(4000),
  N_VALUE  NUMBER
) ON COMMIT PRESERVE ROWS;

-- Value lists under a numeric key, read by server queries through a sub-select on the key.
CREATE GLOBAL TEMPORARY TABLE KORVA.CLAUSULA_IN (
  CHAVE     NUMBER NOT NULL,
  NUMERO    NUMBER,
  DATA      DATE,
  CARACTER  VARCHAR2(4000)
) ON COMMIT PRESERVE ROWS;

-- Users of the suite. Their passwords live with the engine's logins, as salted hashes only.
CREATE TABLE KORVA.USUARIO (
  CODIGO_USUARIO  NUMBER(6) NOT NULL,
  LOGIN           VARCHAR2(30) NOT NULL,
  NOME            VARCHAR2(60) NOT NULL,
  ATIVO           NUMBER(1) DEFAULT 1 NOT NULL,
  CONSTRAINT PK_USUARIO PRIMARY KEY (CODIGO_USUARIO)
);
CREATE UNIQUE INDEX KORVA.UK_USUARIO_LOGIN ON KORVA.USUARIO (LOGIN);

-- Rights granted to a user: a kind of access (for example 'print') on a window, by its name.
-- Window and kind are kept in upper case; a right that has no row is not held.
CREATE TABLE KORVA.DIREITO_ACESSO (
  CODIGO_USUARIO  NUMBER(6) NOT NULL,
  JANELA          VARCHAR2(60) NOT NULL,
  TIPO_ACESSO     VARCHAR2(20) NOT NULL,
  CONSTRAINT PK_DIREITO_ACESSO PRIMARY KEY (CODIGO_USUARIO, JANELA, TIPO_ACESSO)
);
